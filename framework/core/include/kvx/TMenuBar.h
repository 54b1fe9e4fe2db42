#pragma once

#include <QMenuBar>
#include <QPointer>
#include <QToolBar>

namespace kvx {

// A flat toolbar that mirrors a main menu: one button per top-level item, with its caption
// and its sub-menu.
class TMenuBar : public QToolBar
{
    Q_OBJECT

public:
    explicit TMenuBar(QWidget *parent = nullptr);

    QMenuBar *Menu() const { return m_menu; }
    void SetMenu(QMenuBar *menu);

private:
    QPointer<QMenuBar> m_menu;
    bool m_menuSet = false;
};

} // namespace kvx

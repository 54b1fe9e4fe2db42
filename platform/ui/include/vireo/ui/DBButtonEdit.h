#pragma once

#include "vireo/ui/DBEdit.h"

class QAction;

namespace vireo::ui {

// A DBEdit with a button at its right end (also Ctrl+Enter) whose click the owner handles:
// a look-up, a chooser.
class DBButtonEdit : public DBEdit
{
    Q_OBJECT

public:
    explicit DBButtonEdit(QWidget *parent = nullptr);

    QAction *buttonAction() const { return m_button; }
    void setButtonVisible(bool visible);
    void setButtonIcon(const QIcon &icon);
    void setButtonHint(const QString &hint);

signals:
    void buttonClicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QAction *m_button;
};

} // namespace vireo::ui

#pragma once

#include <QTabWidget>

namespace vireo::ui {

// A page control whose tabs can be hidden (the window switches pages itself), as a whole or
// one page at a time; pages are found by their object names.
class PageControl : public QTabWidget
{
    Q_OBJECT

public:
    explicit PageControl(QWidget *parent = nullptr);

    bool tabsVisible() const { return m_tabsVisible; }
    void setTabsVisible(bool visible);

    // Adds a page under its caption (kept as the page's title even while tabs are hidden).
    int addPage(QWidget *page, const QString &caption);
    QWidget *page(const QString &objectName) const;
    QWidget *activePage() const { return currentWidget(); }
    void setActivePage(QWidget *page);
    QString pageCaption(const QWidget *page) const;

    bool isPageTabVisible(const QWidget *page) const;
    void setPageTabVisible(QWidget *page, bool visible);

private:
    bool m_tabsVisible = true;
};

} // namespace vireo::ui

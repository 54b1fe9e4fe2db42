/*
 * Extends QTabWidget with a remembered choice of showing the tab bar and with access to pages by
 * pointer or object name. A page that is not in the control gives null, an empty caption, false or
 * no change, not an error.
 */
#include "vireo/ui/PageControl.h"

#include <QTabBar>

namespace vireo::ui {

PageControl::PageControl(QWidget *parent) : QTabWidget(parent) { setDocumentMode(true); }

void PageControl::setTabsVisible(bool visible)
{
    m_tabsVisible = visible;
    tabBar()->setVisible(visible);
}

int PageControl::addPage(QWidget *page, const QString &caption)
{
    const int at = addTab(page, caption);
    // Applies the remembered choice again, so that adding a page leaves the bar as setTabsVisible
    // last set it.
    tabBar()->setVisible(m_tabsVisible);
    return at;
}

QWidget *PageControl::page(const QString &objectName) const
{
    for (int i = 0; i < count(); ++i)
        if (widget(i)->objectName() == objectName)
            return widget(i);
    return nullptr;
}

void PageControl::setActivePage(QWidget *page)
{
    if (page && indexOf(page) >= 0)
        setCurrentWidget(page);
}

QString PageControl::pageCaption(const QWidget *page) const
{
    const int at = indexOf(const_cast<QWidget *>(page));
    return at >= 0 ? tabText(at) : QString();
}

bool PageControl::isPageTabVisible(const QWidget *page) const
{
    const int at = indexOf(const_cast<QWidget *>(page));
    return at >= 0 && isTabVisible(at);
}

void PageControl::setPageTabVisible(QWidget *page, bool visible)
{
    const int at = indexOf(page);
    if (at >= 0)
        setTabVisible(at, visible);
}

} // namespace vireo::ui

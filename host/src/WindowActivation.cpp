#include "vireo/host/WindowActivation.h"

#include <QWidget>

namespace vireo::host {

void bringForward(QWidget *window, Qt::WindowStates shownState)
{
    if (!window)
        return;
    // showNormal() would drop a maximised state as well: only the minimised flag goes.
    shownState &= ~Qt::WindowMinimized;
    if (window->windowState() != shownState)
        window->setWindowState(shownState);
    if (!window->isVisible())
        window->show();
    window->raise();
    window->activateWindow();
}

void bringForward(QWidget *window)
{
    if (window)
        bringForward(window, window->windowState());
}

} // namespace vireo::host

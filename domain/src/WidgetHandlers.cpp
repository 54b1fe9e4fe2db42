/*
 * Installs the qor widget handlers and a wait indicator that pushes an override cursor while
 * waiting and pops it afterwards, doing nothing without a GUI application.
 */
#include "vireo/domain/WidgetHandlers.h"

#include "qor/WidgetHandlers.h"
#include "vireo/domain/Paths.h"

#include <QCursor>
#include <QGuiApplication>

namespace vireo::domain {

void installWidgetHandlers()
{
    qor::installWidgetHandlers();
    VireoLib::setWaitIndicator([](bool waiting) {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return;
        if (waiting)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
}

} // namespace vireo::domain

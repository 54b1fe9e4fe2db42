/*
 * Puts a drag-copy cursor over the whole application until the next mouse press. The pointer
 * behind current() is the shared state: set while the override is up, null otherwise, so show()
 * and isShown() both read it.
 */
#include "vireo/host/TransportPointer.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

namespace vireo::host {

namespace {

class PointerReset : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            QApplication::restoreOverrideCursor();
            // Deletion is deferred because the filter is still inside its own handler here.
            deleteLater();
            qApp->removeEventFilter(this);
            current() = nullptr;
        }
        return false;
    }

public:
    static QPointer<PointerReset> &current()
    {
        static QPointer<PointerReset> instance;
        return instance;
    }
};

} // namespace

void TransportPointer::show()
{
    // Override cursors stack and the filter pops one, so a repeated show() must not push another.
    if (PointerReset::current())
        return;
    QApplication::setOverrideCursor(Qt::DragCopyCursor);
    auto *reset = new PointerReset(qApp);
    qApp->installEventFilter(reset);
    PointerReset::current() = reset;
}

bool TransportPointer::isShown() { return !PointerReset::current().isNull(); }

} // namespace vireo::host

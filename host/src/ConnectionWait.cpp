#include "vireo/host/ConnectionWait.h"

#include "vireo/domain/TfrmStatus.h"

#include <QCoreApplication>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace vireo::host {

ConnectionWait::ConnectionWait()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    domain::frmStatus()->ShowMessage(text());
    // The window system gets the cursor and the status window now; the attach that follows
    // keeps the event loop from running.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

ConnectionWait::~ConnectionWait()
{
    domain::frmStatus()->ShowMessage(QString());
    QGuiApplication::restoreOverrideCursor();
}

QString ConnectionWait::text() { return u"Conectando ao banco de dados..."_s; }

} // namespace vireo::host

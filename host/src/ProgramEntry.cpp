#include "vireo/host/ProgramEntry.h"

#include "kvx/Messages.h"
#include "vireo/db/TerminationRequest.h"
#include "vireo/domain/TfrmStatus.h"
#include "vireo/domain/WidgetHandlers.h"
#include "vireo/host/StartupRules.h"
#include "vireo/host/TfrmMain.h"
#include "vireo/host/TfrmSplash.h"
#include "vireo/ui/SingleInstance.h"
#include "vireo/ui/UiMessages.h"

#include <QApplication>

#include <atomic>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace vireo::host {

void prepareProcess()
{
#ifdef Q_OS_UNIX
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void bringForwardOnSecondStart(ui::SingleInstance &instance, TfrmMain &main)
{
    QObject::connect(&instance, &ui::SingleInstance::activationRequested, &main, [&main] { main.bringForward(); });
}

int runProgram(int argc, char **argv)
{
    prepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"VireoPref"_s);
    if (!StartupRules::installQtTranslation())
        qWarning("A tradução do Qt para o português (qt6-translations-l10n) não está instalada.");

    ui::SingleInstance instance(u"VireoPref"_s);
    if (!instance.isFirst())
        return 0;

    // A log-out or shutdown ends the program as its own close does (views freed, the
    // connection closed), not by the engine dropping the connection under the open windows.
    // The request also ends a dialog's loop, so each step checks it before going on.
    static std::atomic<bool> terminationRequested{false};
    db::setTerminationRequestHandler([] {
        QMetaObject::invokeMethod(
            qApp,
            [] {
                terminationRequested = true;
                QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    });

    // The widget-free libraries ask and report through the program's windows.
    domain::installWidgetHandlers();
    // The platform's controls speak through the program's message windows.
    ui::UiMessages::setErrorHandler([](const QString &text) { kvx::ShowError(text); });
    ui::UiMessages::setConfirmHandler(
        [](const QString &text) { return kvx::ShowConfirmation(text) == kvx::mrYes; });

    // 1. The status window, hidden until its first message.
    domain::frmStatus();
    // 3. The start-up picture checks the printer.
    {
        TfrmSplash splash;
        splash.exec();
    }
    if (terminationRequested)
        return 0;
    // 4.-5.
    TfrmMain main;
    bringForwardOnSecondStart(instance, main);
    main.show();
    main.activateWindow();
    if (terminationRequested)
        return 0;
    return app.exec();
}

} // namespace vireo::host

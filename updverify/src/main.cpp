// updverify: the installer helper of ZENTA. Always exits with 0; what it finds is in its
// log files.
#include "ErrorBox.h"
#include "UpdVerifier.h"

#include "vireo/domain/Paths.h"

#include <QCoreApplication>
#include <QLibrary>

#include <cstdio>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

using namespace vireo::updverify;

namespace {

// Message boxes need a display; without one (a Linux installer run from a console) the
// message goes to stderr and the log file still tells the installer.
bool displayAvailable()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

} // namespace

int main(int argc, char **argv)
{
    // The window plug-in beside the program, where there is a display to show it on; without
    // it the messages go to stderr.
    QLibrary boxes(VireoLib::AppPath() + u"UpdVerifyBox"_s);
    CreateApplication createApplication = nullptr;
    ShowErrorBox showErrorBox = nullptr;
    if (displayAvailable() && boxes.load()) {
        createApplication = reinterpret_cast<CreateApplication>(boxes.resolve(kCreateApplication));
        showErrorBox = reinterpret_cast<ShowErrorBox>(boxes.resolve(kShowErrorBox));
    }
    const bool gui = createApplication && showErrorBox;
    std::unique_ptr<QCoreApplication> app(gui ? createApplication(argc, argv) : new QCoreApplication(argc, argv));

    UpdVerifier::Environment env;
    env.programDir = VireoLib::AppPath();
    env.showError = [gui, showErrorBox](const QString &title, const QString &text) {
        if (gui)
            showErrorBox(title, text);
        else
            std::fprintf(stderr, "%s\n%s\n", qPrintable(title), qPrintable(forDisplay(text)));
    };

    try {
        UpdVerifier(std::move(env)).run(QCoreApplication::arguments().mid(1));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "updverify: %s\n", e.what());
    }
    return 0;
}

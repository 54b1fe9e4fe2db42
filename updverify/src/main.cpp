// updverify: the installer helper of ZENTA. Always exits with 0; what it finds is in its
// log files.
#include "UpdVerifier.h"

#include "vireo/domain/Paths.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <memory>
#include <stdexcept>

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

QString forDisplay(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    const bool gui = displayAvailable();
    std::unique_ptr<QCoreApplication> app;
    if (gui)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);

    vireo::updverify::UpdVerifier::Environment env;
    env.programDir = VireoLib::AppPath();
    env.showError = [gui](const QString &title, const QString &text) {
        if (gui) {
            QMessageBox box(QMessageBox::Critical, title, forDisplay(text), QMessageBox::Ok);
            box.setWindowFlag(Qt::WindowStaysOnTopHint);
            box.exec();
        } else {
            std::fprintf(stderr, "%s\n%s\n", qPrintable(title), qPrintable(forDisplay(text)));
        }
    };

    try {
        vireo::updverify::UpdVerifier(std::move(env)).run(QCoreApplication::arguments().mid(1));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "updverify: %s\n", e.what());
    }
    return 0;
}

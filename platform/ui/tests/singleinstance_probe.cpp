// Starts as a program would: prints "first" or "second"; a first started with "hold" waits
// for a later start and prints "activated", or quits when its input closes.
#include "vireo/ui/SingleInstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    vireo::ui::SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    std::printf("%s\n", instance.isFirst() ? "first" : "second");
    std::fflush(stdout);
    if (!instance.isFirst() || argc < 3)
        return 0;
    QObject::connect(&instance, &vireo::ui::SingleInstance::activationRequested, &app, [] {
        std::printf("activated\n");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    return app.exec();
}

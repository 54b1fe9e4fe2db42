// One registration workstation without a window, for the tests and the benchmark of several
// workstations on one server: registration_station DATABASE USER PREFIX COUNT, the password
// in VIREO_STATION_PASSWORD (not on the command line, where every user of the machine sees it).
#include "EstacaoCadastro.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 5) {
        std::fprintf(stderr, "usage: registration_station DATABASE USER PREFIX COUNT\n");
        return 2;
    }
    vireo::db::ConnectionParams params;
    params.serverName = a[1];
    params.userName = a[2];
    params.password = qEnvironmentVariable("VIREO_STATION_PASSWORD");
    try {
        const auto r = vireo::registration::estacao::registraObras(params, a[3], a[4].toInt());
        std::printf("salvas %d habiteses %d erros %d avisos %d segundos %.3f\n", r.salvas, r.habiteses, r.erros,
                    r.avisos, r.segundos);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

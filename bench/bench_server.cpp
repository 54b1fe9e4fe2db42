// A register on a Firebird server against the same register on the embedded engine: the
// registration list of a month (as the view opens it: the month's rows, then the first row's
// owner, work, link and certificates) and the export run of every work of a month, each
// printed beside the embedded figure with the goal (the server within 2x the embedded engine).
// The register is the sample of RegistroExemplo, its works then given permits and moved into
// the exported month so that the run writes all of them.
//
// Requests are the segments with data that the program's connection sent to the server
// during the operation (Linux TCP_INFO of its socket): each is one request the client waited
// for, several deferred ones travelling together. Neither our data layer nor Firebird 3's
// client counts round trips itself.
//
// Run by hand, with the loopback server of the test scripts:
//   scripts/fbserver.sh start /tmp/s && source /tmp/s/env && build/bin/bench_server [works]
#include "vireo/db/Database.h"
#include "vireo/db/Query.h"
#include "vireo/db/Session.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/CriaBanco.h"
#include "vireo/domain/RegistroExemplo.h"
#include "vireo/export/TExportacao.h"
#include "vireo/registration/CadastroDados.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

using namespace Qt::StringLiterals;
using namespace vireo;

namespace {

const QDate kHoje(2026, 12, 15);
const int kMesExportado = 11;
const int kAnoExportado = 2026;
const int kRepeticoes = 5;

double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// The process's open sockets.
std::set<int> soquetes()
{
    std::set<int> r;
    for (const QString &nome : QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char alvo[64] = {};
        const QByteArray caminho = (u"/proc/self/fd/"_s + nome).toLocal8Bit();
        if (readlink(caminho.constData(), alvo, sizeof alvo - 1) > 0 && std::strncmp(alvo, "socket:", 7) == 0)
            r.insert(nome.toInt());
    }
    return r;
}

// Data segments sent on the sockets an attachment opened.
class Pedidos
{
public:
    void segue(const std::set<int> &antes)
    {
        for (int fd : soquetes())
            if (!antes.count(fd))
                m_fds.push_back(fd);
    }
    bool conta() const { return !m_fds.empty(); }
    qint64 enviados() const
    {
        qint64 soma = 0;
        for (int fd : m_fds) {
            tcp_info info{};
            socklen_t tamanho = sizeof info;
            if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &tamanho) == 0)
                soma += info.tcpi_data_segs_out;
        }
        return soma;
    }

private:
    std::vector<int> m_fds;
};

struct Medida
{
    double ms = 0;
    qint64 pedidos = 0;
    int linhas = 0;
};

// The median of the runs (by time).
Medida mediana(std::vector<Medida> v)
{
    std::sort(v.begin(), v.end(), [](const Medida &a, const Medida &b) { return a.ms < b.ms; });
    return v[v.size() / 2];
}

Medida mede(const Pedidos &p, const std::function<int()> &operacao)
{
    QElapsedTimer t;
    const qint64 antes = p.enviados();
    t.start();
    const int linhas = operacao();
    return {ms(t), p.enviados() - antes, linhas};
}

struct Resultado
{
    Medida lista;
    Medida exportacao;
    bool contaPedidos = false;
};

Resultado mede(const db::ConnectionParams &dono, const db::ConnectionParams &programa, int obras)
{
    QElapsedTimer t;
    t.start();
    domain::ResumoExemplo resumo;
    db::Database criado = domain::CriaBanco(dono, u"ADMIN"_s, u"segredo"_s, [&](db::Database &novo) {
        resumo = domain::RegistroExemplo::grava(novo, obras, u"ADMIN"_s, kHoje);
    });
    criado.detach();
    std::printf("  %s: %d works, %d permits, %d certificates written in %.1f s\n", qPrintable(dono.serverName),
                resumo.obras, resumo.alvaras, resumo.habitesesParciais + resumo.habitesesTotais, ms(t) / 1000);

    const std::set<int> antes = soquetes();
    db::Database db = db::Database::attach(programa);
    Pedidos pedidos;
    pedidos.segue(antes);
    db::Session::registerDatabase(db);
    Resultado r;
    r.contaPedidos = pedidos.conta();
    // Warm cache, as a program that has been running for a while has it.
    db.autoRun([](db::Transaction &tr) {
        for (const char *tabela : {"OBRA", "VINCULO", "RESPONSAVEL", "HABITESE"})
            tr.queryAll(u"SELECT * FROM "_s + QString::fromLatin1(tabela));
        return 0;
    });

    std::vector<Medida> listas;
    for (int i = 0; i < kRepeticoes; ++i) {
        registration::CadastroDados dados;
        listas.push_back(mede(pedidos, [&] {
            dados.filtraPorData(kHoje.year(), kHoje.month(), kHoje);
            dados.kvxMasterQuery->fetchAll();
            dados.refreshDetalhes();
            return dados.kvxMasterQuery->recordCount();
        }));
    }
    r.lista = mediana(listas);

    // Every work into the exported month, with a permit (only works with one are exported).
    db.executeCommitted(u"UPDATE OBRA SET DT_ATUALIZACAO = ? , ID_ALVARA = COALESCE(NULLIF(ID_ALVARA, ''), "
                        u"'B' || ID_OBRA || '/2026'), DT_ALVARA = COALESCE(DT_ALVARA, ?)"_s,
                        {QDateTime(QDate(kAnoExportado, kMesExportado, 10), QTime(10, 0)),
                         QDateTime(QDate(kAnoExportado, kMesExportado, 5), QTime(0, 0))});
    QTemporaryDir pasta;
    std::vector<Medida> exportacoes;
    for (int i = 0; i < kRepeticoes; ++i) {
        exportacao::TExportacao run(db);
        run.setVersaoSistema(u"bench"_s);
        exportacoes.push_back(mede(pedidos, [&] {
            const exportacao::TResultadoExportacao e = run.ProcessaExportacao(pasta.path(), kMesExportado, kAnoExportado);
            if (!e.sucesso || !e.erroMarcas.isEmpty()) {
                std::fprintf(stderr, "export failed: %s %s %s\n", qPrintable(e.mensagem), qPrintable(e.detalhe),
                             qPrintable(e.detalheMarcas));
                std::exit(1);
            }
            return e.obras;
        }));
    }
    r.exportacao = mediana(exportacoes);
    db::Session::unregisterDatabase(db);
    db.detach();
    db::Database::attach(dono).drop();
    return r;
}

void linha(const char *operacao, const Medida &embutido, const Medida &servidor, bool contaPedidos)
{
    const double razao = servidor.ms / std::max(embutido.ms, 0.001);
    char pedidos[32];
    if (contaPedidos)
        std::snprintf(pedidos, sizeof pedidos, "%lld", static_cast<long long>(servidor.pedidos));
    else
        std::snprintf(pedidos, sizeof pedidos, "n/a");
    std::printf("%-44s %7d %12.1f %10.1f %7.2f %6s %9s %9s\n", operacao, servidor.linhas, embutido.ms, servidor.ms,
                razao, "2.00", pedidos, razao <= 2.0 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int obras = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const QString servidor = qEnvironmentVariable("VIREO_TEST_SERVER");
    if (servidor.isEmpty()) {
        std::fprintf(stderr, "no server: start one with scripts/fbserver.sh start DIR and source DIR/env\n");
        return 2;
    }

    QTemporaryDir dir;
    db::ConnectionParams local;
    local.serverName = dir.filePath(u"bench.fdb"_s);
    local.userName = u"SYSDBA"_s;
    db::ConnectionParams dono;
    dono.serverName = servidor + u':' + qEnvironmentVariable("VIREO_TEST_SERVER_DIR") +
                      u"/bench-server-%1.fdb"_s.arg(QCoreApplication::applicationPid());
    dono.userName = qEnvironmentVariable("VIREO_TEST_SERVER_USER", u"SYSDBA"_s);
    dono.password = qEnvironmentVariable("VIREO_TEST_SERVER_PASSWORD");
    // The program's own account, as a workstation logs in.
    db::ConnectionParams programa = dono;
    programa.userName = qEnvironmentVariable("VIREO_TEST_SERVER_APP_USER", u"VIREO"_s);
    programa.password = qEnvironmentVariable("VIREO_TEST_SERVER_APP_PASSWORD");

    std::printf("registers of %d works (medians of %d runs)\n", obras, kRepeticoes);
    const Resultado embutido = mede(local, local, obras);
    const Resultado remoto = mede(dono, programa, obras);

    std::printf("\n%-44s %7s %12s %10s %7s %6s %9s %9s\n", "operation", "rows", "embedded ms", "server ms", "ratio",
                "goal", "requests", "");
    linha(qPrintable(u"registration list of %1/%2"_s.arg(kHoje.month(), 2, 10, QChar(u'0')).arg(kHoje.year())),
          embutido.lista, remoto.lista, remoto.contaPedidos);
    linha(qPrintable(u"export of the works of %1/%2"_s.arg(kMesExportado, 2, 10, QChar(u'0')).arg(kAnoExportado)),
          embutido.exportacao, remoto.exportacao, remoto.contaPedidos);
    std::printf("\nrows: list rows (a work per certificate) and work lines written; requests: on the server "
                "connection, per operation\n");
    return 0;
}

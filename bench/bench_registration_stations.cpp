// Two registration workstations on one server, each registering works as fast as the workflow
// lets (owner, work, link, proposed permit number, one certificate with a proposed number),
// beside the same rows written by one process through bare prepared inserts, one transaction
// per work. Run with a server (scripts/fbserver.sh start DIR; source DIR/env):
//     bench_registration_stations [works per workstation, default 1000]
#include "vireo/db/Database.h"
#include "vireo/db/Session.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/ReferenceData.h"
#include "vireo/domain/Schema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace vireo;

namespace {

// Creates a database on the test server, fills it with schema, reference data and one PREFEITURA
// row, and returns the parameters rather than the handle, so that other connections and processes
// can attach to it. The caller has to drop it.
db::ConnectionParams novoBanco(const QString &nome)
{
    db::ConnectionParams p;
    // The process id keeps concurrent runs apart: "direto" in process 4242 gives
    // bench-direto-4242.fdb in the server's directory.
    p.serverName = qEnvironmentVariable("VIREO_TEST_SERVER") + u':' + qEnvironmentVariable("VIREO_TEST_SERVER_DIR") +
                   u"/bench-%1-%2.fdb"_s.arg(nome).arg(QCoreApplication::applicationPid());
    p.userName = qEnvironmentVariable("VIREO_TEST_SERVER_USER", u"SYSDBA"_s);
    p.password = qEnvironmentVariable("VIREO_TEST_SERVER_PASSWORD");
    db::Database db = db::Database::create(p);
    domain::Schema::cria(db);
    domain::ReferenceData::carrega(db);
    db.executeCommitted(u"INSERT INTO PREFEITURA (ID_PREFEITURA, NM_PREFEITURA, ID_MUNICIPIO, CS_SEQ_ALVARA) "
                        u"VALUES ('12345678000199', 'PREFEITURA', '41250', 'T')"_s);
    return p;
}

// The anchor: the four rows of a registration by prepared inserts, one transaction each.
double insercoesDiretas(const db::ConnectionParams &p, int quantas)
{
    // Attached before the timer starts, so connecting is not part of the measured time.
    db::Database db = db::Database::attach(p);
    const QDateTime hoje(QDate::currentDate(), QTime(0, 0));
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < quantas; ++i) {
        // Eleven digits, different for each i: 7 gives "90000000007". It serves as owner key,
        // owner name and work name.
        const QString id = u"9%1"_s.arg(i, 10, 10, QChar(u'0'));
        db::Transaction tr = db.startTransaction();
        tr.execute(u"INSERT INTO RESPONSAVEL (CS_TIP_RESP, ID_RESPONSAVEL, NM_RESPONSAVEL, NU_CEP) VALUES ('3', ?, ?, '01234567')"_s,
                   {id, id});
        // A Firebird generator advances outside transaction control, so concurrent callers get
        // different numbers without waiting for each other's commit.
        const int alvara = tr.scalar(u"SELECT GEN_ID(GEN_ALVARA, 1) FROM RDB$DATABASE"_s).toInt();
        // RETURNING brings back the key that the link and the certificate below refer to.
        const db::Value obra = tr.scalar(u"INSERT INTO OBRA (NM_OBRA, ID_ALVARA, DT_ALVARA, DT_ATUALIZACAO) "
                                         u"VALUES (?, ?, ?, ?) RETURNING ID_OBRA"_s,
                                         {id, QString::number(alvara), hoje, hoje});
        tr.execute(u"INSERT INTO VINCULO (ID_RESPONSAVEL, ID_OBRA, CS_TIPO_RESPONSAVEL, TP_QUALIFIC_KELM) VALUES (?, ?, '3', '51')"_s,
                   {id, obra});
        const int habitese = tr.scalar(u"SELECT GEN_ID(GEN_HABITESE, 1) FROM RDB$DATABASE"_s).toInt();
        tr.execute(u"INSERT INTO HABITESE (ID_HABITESE, CS_TIP_HABITESE, DT_HABITESE, ID_OBRA, AREA) VALUES (?, 'P', ?, ?, 80)"_s,
                   {QString::number(habitese), hoje, obra});
        // Committing inside the loop charges each registration with the cost of its own commit.
        tr.commit();
    }
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Zero, a negative number or text that is not a number (atoi gives 0) becomes 1.
    const int quantas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    if (qEnvironmentVariableIsEmpty("VIREO_TEST_SERVER")) {
        std::fprintf(stderr, "needs a server: scripts/fbserver.sh start DIR; source DIR/env\n");
        return 2;
    }

    const db::ConnectionParams p = novoBanco(u"estacoes"_s);
    // The password reaches the workstations through their environment; the other settings go as
    // arguments.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"VIREO_STATION_PASSWORD"_s, p.password);
    QProcess estacoes[2];
    // Started before the processes, so the joint figure includes their start-up, while each
    // workstation's rate rests on the seconds it reports itself.
    QElapsedTimer t;
    t.start();
    // Both are started before either is waited for; waiting in this loop would run them one after
    // the other.
    for (int i = 0; i < 2; ++i) {
        estacoes[i].setProcessEnvironment(env);
        estacoes[i].start(QString::fromUtf8(REGISTRATION_STATION), {p.serverName, p.userName, QString::number(i + 1),
                                                                 QString::number(quantas)});
    }
    int total = 0;
    for (int i = 0; i < 2; ++i) {
        estacoes[i].waitForFinished(-1);
        const QString saida = QString::fromUtf8(estacoes[i].readAllStandardOutput()).trimmed();
        // The workstation's output must keep this wording, with a decimal point: "salvas 1000 ...
        // segundos 12.5" gives 80.0 saves/s.
        const QRegularExpressionMatch m = QRegularExpression(u"salvas (\\d+).* segundos ([0-9.]+)"_s).match(saida);
        if (!m.hasMatch()) {
            std::fprintf(stderr, "workstation %d: %s\n", i + 1, estacoes[i].readAllStandardError().constData());
            return 1;
        }
        total += m.captured(1).toInt();
        std::printf("workstation %d: %s  -> %.1f saves/s\n", i + 1, qPrintable(saida),
                    m.captured(1).toInt() / m.captured(2).toDouble());
    }
    // Taken after both have ended, so the slower one sets the time: 2000 works in 16 s are 125.0
    // saves/s.
    const double ambas = t.nsecsElapsed() / 1e9;
    std::printf("both workstations: %d works with owner, link and certificate in %.2f s: %.1f saves/s\n", total, ambas,
                total / ambas);
    db::Database db = db::Database::attach(p);
    // Counts the numbers that repeat, not the surplus rows: one number shared by three works
    // counts as 1.
    std::printf("duplicate permit numbers: %d, duplicate certificate numbers: %d\n",
                db.scalar(u"SELECT COUNT(*) FROM (SELECT ID_ALVARA FROM OBRA GROUP BY 1 HAVING COUNT(*) > 1)"_s).toInt(),
                db.scalar(u"SELECT COUNT(*) FROM (SELECT ID_HABITESE FROM HABITESE GROUP BY 1 HAVING COUNT(*) > 1)"_s).toInt());
    db.drop();

    // A new database, so the anchor also starts with no works. It writes quantas registrations
    // against twice that from the two workstations, so compare the rates, not the times.
    const db::ConnectionParams anchor = novoBanco(u"direto"_s);
    const double direto = insercoesDiretas(anchor, quantas);
    std::printf("anchor, bare prepared inserts from one process: %d registrations in %.2f s: %.1f per s\n", quantas,
                direto, quantas / direto);
    db::Database::attach(anchor).drop();
    return 0;
}

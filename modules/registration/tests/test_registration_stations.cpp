/*
 * Runs two copies of a station program against one freshly created server database and checks that
 * their work does not mix. The parent process creates the schema, the reference data and one
 * PREFEITURA row, starts both children, and reads the summary each prints. It then counts rows
 * itself, so the result rests on what the tables hold and not only on what the children report.
 */
#include "vireo/db/Database.h"
#include "vireo/db/Session.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/ReferenceData.h"
#include "vireo/domain/Schema.h"
#include "vireo/test/TestDatabase.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace vireo::registration::test {

namespace {

// Two workstations, two processes, one register on the loopback server: each registers works
// (owner, work, link, proposed permit number, one certificate) as fast as it can.
TEST(DuasEstacoes, RegisterAtTheSameTimeWithoutMixingRowsOrNumbers)
{
    const std::optional<vireo::test::TestServer> server = vireo::test::TestServer::fromEnvironment();
    if (!server)
        GTEST_SKIP() << "no test server (run the tests through scripts/test.sh)";
    // Unset, non-numeric, zero and negative values all fall back to 60 works per station.
    const int quantas = qEnvironmentVariableIntValue("VIREO_STATION_WORKS") > 0
                            ? qEnvironmentVariableIntValue("VIREO_STATION_WORKS")
                            : 60;
    const db::ConnectionParams params = vireo::test::newServerDatabaseParams(*server, vireo::test::uniqueName(u"estacoes"_s));
    db::Database db = db::Database::create(params);
    domain::Schema::cria(db);
    domain::ReferenceData::carrega(db);
    // Committed at once, because the stations read through connections of their own and would not
    // see an open transaction's row.
    db.executeCommitted(u"INSERT INTO PREFEITURA (ID_PREFEITURA, NM_PREFEITURA, ID_MUNICIPIO, CS_SEQ_ALVARA) "
                        u"VALUES ('12345678000199', 'PREFEITURA', '41250', 'T')"_s);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password goes through the environment, not the argument list, which process listings
    // show.
    env.insert(u"VIREO_STATION_PASSWORD"_s, params.password);
    QProcess estacoes[2];
    const QString prefixos[2] = {u"1"_s, u"2"_s};
    // Both are started before either is waited for; waiting inside this loop would run them one
    // after the other.
    for (int i = 0; i < 2; ++i) {
        estacoes[i].setProcessEnvironment(env);
        estacoes[i].start(QString::fromUtf8(REGISTRATION_STATION),
                          {params.serverName, params.userName, prefixos[i], QString::number(quantas)});
    }
    int erros = 0;
    for (QProcess &p : estacoes) {
        ASSERT_TRUE(p.waitForFinished(280000));
        const QString saida = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // With the default, a full run prints "salvas 60 habiteses 60 erros 0".
        const QRegularExpressionMatch m =
            QRegularExpression(u"salvas (\\d+) habiteses (\\d+) erros (\\d+)"_s).match(saida);
        ASSERT_TRUE(m.hasMatch()) << saida.toStdString();
        EXPECT_EQ(m.captured(1).toInt(), quantas);
        EXPECT_EQ(m.captured(2).toInt(), quantas);
        erros += m.captured(3).toInt();
    }
    const auto conta = [&](const QString &sql) {
        return db.autoRun([&](db::Transaction &t) { return t.scalar(sql).toInt(); });
    };
    EXPECT_EQ(conta(u"SELECT COUNT(*) FROM OBRA"_s), 2 * quantas);
    EXPECT_EQ(conta(u"SELECT COUNT(*) FROM RESPONSAVEL"_s), 2 * quantas);
    EXPECT_EQ(conta(u"SELECT COUNT(*) FROM HABITESE"_s), 2 * quantas);
    // The inner query yields one row per number used more than once, so zero means that no two
    // works share one.
    EXPECT_EQ(conta(u"SELECT COUNT(*) FROM (SELECT ID_ALVARA FROM OBRA GROUP BY ID_ALVARA HAVING COUNT(*) > 1)"_s), 0);
    EXPECT_EQ(conta(u"SELECT COUNT(*) FROM (SELECT ID_HABITESE FROM HABITESE GROUP BY ID_HABITESE HAVING COUNT(*) > 1)"_s),
              0);
    // A single blank number would pass the duplicate check above, so blanks are counted apart.
    EXPECT_EQ(conta(u"SELECT COUNT(*) FROM OBRA WHERE ID_ALVARA IS NULL OR ID_ALVARA = ''"_s), 0);
    // Every link and certificate belongs to its own workstation's work.
    EXPECT_EQ(conta(u"SELECT COUNT(*) FROM VINCULO V JOIN OBRA O ON O.ID_OBRA = V.ID_OBRA "
                    u"WHERE O.NM_OBRA = 'OBRA ' || V.ID_RESPONSAVEL"_s),
              2 * quantas);
    // TX_OBS must name the owner linked to the same work; a certificate stored under another work
    // drops out of the count.
    EXPECT_EQ(conta(u"SELECT COUNT(*) FROM HABITESE H JOIN VINCULO V ON V.ID_OBRA = H.ID_OBRA "
                    u"WHERE H.TX_OBS = V.ID_RESPONSAVEL"_s),
              2 * quantas);
    EXPECT_EQ(erros, 0);
    db.drop();
}

} // namespace

} // namespace vireo::registration::test

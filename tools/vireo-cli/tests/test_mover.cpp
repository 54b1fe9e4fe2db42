// vireo-cli mover-para-servidor: an embedded register moved onto the test server.
#include "BackupFixture.h"

#include "vireo/backup/TabelasBackup.h"
#include "vireo/domain/CriaBanco.h"
#include "vireo/domain/Schema.h"

#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;
using namespace vireo;
using vireo::backup::test::BackupDatabase;

namespace {

// The code stays at -1 when a run does not finish in time, so it cannot be taken for a success.
struct ProcessResult
{
    int exitCode = -1;
    QString out;
};

class MoveToServer : public BackupDatabase
{
protected:
    // Adds the server account to the given arguments and sends its password through standard
    // input, which keeps it out of the argument list. Both streams are merged, so messages are
    // looked for in out. After 120 seconds without an end the result is -1 with no text.
    ProcessResult cli(const QStringList &args, const vireo::test::TestServer &server)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QString::fromUtf8(VIREO_CLI_EXE), args + QStringList{u"--usuario"_s, server.adminUser, u"--senha-stdin"_s});
        p.write(server.adminPassword.toUtf8() + '\n');
        p.closeWriteChannel();
        ProcessResult r;
        if (p.waitForFinished(120000)) {
            r.exitCode = p.exitCode();
            r.out = QString::fromUtf8(p.readAll());
        }
        return r;
    }
};

TEST_F(MoveToServer, CopiesEveryRowAndGeneratorOnceAndRenamesTheLocalFile)
{
    const auto server = vireo::test::TestServer::fromEnvironment();
    if (!server)
        GTEST_SKIP() << "needs the test server (scripts/test.sh)";
    // The fixture's register (accents, certificates, generators past the keys) and a user.
    insere(db, u"USUARIOS"_s, {{u"ID_USUARIO"_s, u"JOÃO"_s}, {u"ID_PASS"_s, u"x"_s}, {u"CS_ACESSO"_s, 1}});
    // A value set apart from the rows, so the generators have to be copied in their own right.
    alteraGenerator(db, u"GEN_ALVARA"_s, 77);
    std::map<QString, QStringList> before;
    // Sorted: a table outside the copy's list is read in no particular order.
    const auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    for (const QString &t : domain::Schema::tabelas())
        before[t] = sorted(linhas(db, t));
    std::map<QString, std::int32_t> generatorsBefore;
    for (const QString &g : {u"SEQUENCIAL_OBRA"_s, u"VINCULO_SEQ_VINC"_s, u"GEN_ALVARA"_s, u"GEN_HABITESE"_s,
                             u"GEN_SEQ_HABITESE"_s})
        generatorsBefore[g] = generator(db, g);
    // Guards the comparison below: two empty tables would be equal without showing that anything
    // was copied.
    ASSERT_FALSE(before[u"HABITESE"_s].isEmpty());
    const QString local = db.params().serverName;
    db.detach(); // the embedded engine lets one process open a file

    const QString target = server->databasePath(vireo::test::uniqueName(u"mover"_s));
    db::ConnectionParams p;
    p.serverName = target;
    p.userName = server->adminUser;
    p.password = server->adminPassword;
    // The target is a complete database with its own ADMIN user. The move has to replace those
    // rows, because each table, USUARIOS included, is compared with the local contents alone.
    domain::CriaBanco(p, u"ADMIN"_s, u"segredo"_s).detach();

    const ProcessResult moved = cli({u"mover-para-servidor"_s, local, target}, *server);
    ASSERT_EQ(moved.exitCode, 0) << moved.out.toStdString();
    // The source is kept under a new name rather than deleted, so the data is still at hand after
    // the move.
    EXPECT_FALSE(QFileInfo::exists(local));
    EXPECT_TRUE(QFileInfo::exists(local + u".migrado"_s));

    db::Database remote = db::Database::attach(p);
    for (const QString &t : domain::Schema::tabelas())
        EXPECT_EQ(sorted(linhas(remote, t)), before[t]) << t.toStdString();
    for (const auto &[g, value] : generatorsBefore)
        EXPECT_EQ(generator(remote, g), value) << g.toStdString();

    // A second register cannot be moved onto works already there.
    db::Database other = novoBanco(u"outro.fdb"_s);
    const QString otherFile = other.params().serverName;
    other.detach();
    // The refusal must leave both sides as they were: the second file keeps its name, and OBRA on
    // the server still holds the rows of the first move.
    const ProcessResult again = cli({u"mover-para-servidor"_s, otherFile, target}, *server);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.out.contains(u"já tem"_s)) << again.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(otherFile));
    EXPECT_EQ(sorted(linhas(remote, u"OBRA"_s)), before[u"OBRA"_s]);
    // Removes the database from the server, where no temporary folder would clear it away.
    remote.drop();
}

} // namespace

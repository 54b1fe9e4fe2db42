/*
 * Drives the vireo-cli commands that create, upgrade and describe a database, and checks the exit
 * code, the text on each output stream and the file left on disk. Exit code 2 stands for wrong
 * usage, 1 for a well-formed command that cannot be carried out, 0 for success. Results are read
 * back in two ways: through db::Database directly, or through the tool's own versao-banco and
 * info-banco. Files live in a temporary folder made by each test; the last test also makes a
 * database on the test server, drops it at the end, and is skipped when there is no such server.
 */
#include "CliRun.h"

#include "vireo/db/Database.h"
#include "vireo/domain/PasswordHash.h"
#include "vireo/domain/Schema.h"
#include "vireo/test/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace vireo;

namespace {

// Reads ID_PASS straight from the file as SYSDBA, without going through the tool. A login with no
// row gives an empty string, which is how a test shows that a user was not created. The attachment
// is a local and goes out of scope on return.
QString storedPassword(const QString &file, const QString &login)
{
    db::ConnectionParams p;
    p.serverName = file;
    p.userName = u"SYSDBA"_s;
    db::Database db = db::Database::attach(p);
    return db.scalar(u"SELECT ID_PASS FROM USUARIOS WHERE ID_USUARIO = ?"_s, {login}).toString();
}

} // namespace

TEST(CliBanco, WrongUsageExitsWith2)
{
    vireo::test::TempDir dir;
    const QString file = dir.file(u"Vireo.idb"_s);
    // Among the cases are a missing file name, a missing --admin, two sources for the same
    // password, a login of 17 characters, a password with a capital letter, and sample sizes of
    // zero or not a number. Those for criar-banco that name a file use the same one, so that one
    // check after the loop covers them.
    const QStringList cases[] = {
        {u"criar-banco"_s, u"--admin"_s, u"ADMIN"_s},
        {u"criar-banco"_s, file},
        {u"criar-banco"_s, file, u"--admin"_s, u"ADMIN"_s, u"--senha-admin"_s, u"abc"_s, u"--senha-admin-stdin"_s},
        {u"criar-banco"_s, file, u"--admin"_s, u"NOME_LONGO_DEMAIS"_s},
        {u"criar-banco"_s, file, u"--admin"_s, u"ADMIN"_s, u"--senha-admin"_s, u"Maiuscula"_s},
        {u"criar-banco"_s, file, u"--admin"_s, u"ADMIN"_s, u"--senha"_s, u"x"_s},
        {u"criar-banco"_s, file, u"--admin"_s, u"ADMIN"_s, u"--exemplo=0"_s},
        {u"criar-banco"_s, file, u"--admin"_s, u"ADMIN"_s, u"--exemplo"_s, u"muitas"_s},
        {u"versao-banco"_s},
        {u"info-banco"_s, file, file},
        {u"comando-que-nao-existe"_s},
    };
    for (const QStringList &args : cases) {
        const CliRun r = cli(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(u' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty()) << args.join(u' ').toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(file));
    // Asking for help is no error: the text goes to standard output with exit code 0, while the
    // wrong calls above must write to the error stream.
    const CliRun help = cli({u"criar-banco"_s, u"--help"_s});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(u"--senha-admin-stdin"_s));
}

TEST(CliBanco, CreatesADatabaseWithARandomPasswordShownOnce)
{
    vireo::test::TempDir dir;
    const QString file = dir.file(u"Vireo.idb"_s);
    // The login is given in lower case, but the message and the stored row are looked up as ADMIN,
    // so the tool has to raise it to capitals. With no password option it must generate one.
    const CliRun r = cli({u"criar-banco"_s, file, u"--admin"_s, u"admin"_s});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QRegularExpressionMatch m = QRegularExpression(u"Senha do usuário ADMIN: ([a-z0-9]{8})\n"_s).match(r.out);
    ASSERT_TRUE(m.hasMatch()) << r.out.toStdString();
    const QString password = m.captured(1);
    // Counting over both streams together makes a repeat in either one fail. The match above
    // already places the single copy on standard output.
    EXPECT_EQ(r.out.count(password) + r.err.count(password), 1);
    EXPECT_TRUE(domain::PasswordHash::verify(storedPassword(file, u"ADMIN"_s), password));
    // The sample postal table is named as such, with the ways to load the official one.
    EXPECT_TRUE(r.err.contains(u"vireo-cli importar-cep BANCO ARQUIVO --substituir"_s)) << r.err.toStdString();
    const CliRun info = cli({u"info-banco"_s, file});
    EXPECT_TRUE(info.out.contains(u"Ferramentas > Tabela CEP > Atualização"_s)) << info.out.toStdString();

    // A second run leaves the existing file alone.
    const qint64 size = QFileInfo(file).size();
    // The new login differs from the first one so that an overwrite would show: the size must stay
    // the same here, and the lookup of OUTRO at the end of the test must come back empty.
    const CliRun again = cli({u"criar-banco"_s, file, u"--admin"_s, u"OUTRO"_s, u"--senha-admin"_s, u"abc"_s});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(u"já existe"_s)) << again.err.toStdString();
    EXPECT_EQ(QFileInfo(file).size(), size);
    // The target is the folder itself. Everything else in the call is valid, so the refusal can
    // only come from the path, and it is exit code 1 rather than 2.
    const CliRun folder = cli({u"criar-banco"_s, dir.path(), u"--admin"_s, u"OUTRO"_s, u"--senha-admin-stdin"_s}, "abc\n");
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_TRUE(folder.err.startsWith(u"%1 é uma pasta"_s.arg(dir.path()))) << folder.err.toStdString();
    EXPECT_TRUE(storedPassword(file, u"OUTRO"_s).isEmpty());
}

TEST(CliBanco, TakesThePasswordFromStandardInput)
{
    vireo::test::TempDir dir;
    const QString file = dir.file(u"Vireo.idb"_s);
    // The line break ends the password and is not part of it: the input "s3gredo\n" must verify as
    // "s3gredo".
    const CliRun r = cli({u"criar-banco"_s, file, u"--admin"_s, u"ADMIN"_s, u"--senha-admin-stdin"_s}, "s3gredo\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A password the caller supplied is not repeated on either stream, unlike a generated one,
    // which has to be shown once.
    EXPECT_FALSE(r.out.contains(u"s3gredo"_s));
    EXPECT_FALSE(r.err.contains(u"s3gredo"_s));
    EXPECT_TRUE(domain::PasswordHash::verify(storedPassword(file, u"ADMIN"_s), u"s3gredo"_s));

    // A lone line break is an empty password. It counts as wrong usage, and it is refused before a
    // file is left behind; a second file name is used because Vireo.idb exists by now.
    const CliRun empty =
        cli({u"criar-banco"_s, dir.file(u"b.idb"_s), u"--admin"_s, u"ADMIN"_s, u"--senha-admin-stdin"_s}, "\n");
    EXPECT_EQ(empty.exitCode, 2);
    EXPECT_TRUE(empty.err.contains(u"Deve ser informado uma senha."_s));
    EXPECT_FALSE(QFileInfo::exists(dir.file(u"b.idb"_s)));
}

TEST(CliBanco, FillsTheNewDatabaseWithASampleRegister)
{
    vireo::test::TempDir dir;
    const QString file = dir.file(u"Vireo.idb"_s);
    // The number after --exemplo is the number of OBRA rows. The sample brings one PREFEITURA row
    // and no users besides the administrator, hence the counts of 40, 1 and 1 below.
    const CliRun r =
        cli({u"criar-banco"_s, file, u"--admin"_s, u"ADMIN"_s, u"--senha-admin"_s, u"abc"_s, u"--exemplo"_s, u"40"_s});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(u"Registro de exemplo: 40 obras"_s)) << r.err.toStdString();
    db::ConnectionParams p;
    p.serverName = file;
    p.userName = u"SYSDBA"_s;
    {
        // The inner block ends this attachment before the second database is made; p is then
        // reused with only the file name changed.
        db::Database db = db::Database::attach(p);
        EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM OBRA"_s).toInt(), 40);
        EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM PREFEITURA"_s).toInt(), 1);
        EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM USUARIOS"_s).toInt(), 1);
    }

    // Without a count: the default register.
    const QString other = dir.file(u"b.idb"_s);
    // Here --exemplo is the last argument and has no value after it, which must be accepted and
    // give 200 rows.
    const CliRun d = cli({u"criar-banco"_s, other, u"--admin"_s, u"ADMIN"_s, u"--senha-admin"_s, u"abc"_s, u"--exemplo"_s});
    ASSERT_EQ(d.exitCode, 0) << d.err.toStdString();
    p.serverName = other;
    db::Database db = db::Database::attach(p);
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM OBRA"_s).toInt(), 200);
}

TEST(CliBanco, KilledHalfWayLeavesNothingUnderTheName)
{
    vireo::test::TempDir dir;
    const QString file = dir.file(u"Vireo.idb"_s);
    // Killed at a few moments after a database file appears: each time nothing sits
    // under the name, and the next run makes the database.
    for (const int afterMs : {0, 60, 250}) {
        QProcess p;
        // An engine killed inside its lock table may hold up others that share it: the
        // killed runs keep their locks to themselves.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"FIREBIRD_LOCK"_s, dir.file(u"locks"_s));
        // The folder must exist before the process starts. Repeating the call on later rounds does
        // no harm, since mkpath succeeds on a folder that is already there.
        QDir().mkpath(dir.file(u"locks"_s));
        p.setProcessEnvironment(env);
        p.setProgram(QString::fromUtf8(VIREO_CLI_EXE));
        p.setArguments({u"criar-banco"_s, file, u"--admin"_s, u"ADMIN"_s, u"--senha-admin-stdin"_s});
        p.start();
        ASSERT_TRUE(p.waitForStarted());
        p.write("abc\n");
        ASSERT_TRUE(p.waitForBytesWritten(10000));
        p.closeWriteChannel();
        QElapsedTimer waited;
        waited.start();
        // Polls every 2 ms until a database file shows up, the process ends, or a minute passes.
        // The trailing * and the Hidden flag are needed to see the temporary, whose name starts
        // with a dot and goes on after .idb; the locks folder is left out because only files are
        // listed.
        while (QDir(dir.path()).entryList({u"*.idb*"_s}, QDir::Files | QDir::Hidden).isEmpty() &&
               p.state() == QProcess::Running && waited.elapsed() < 60000)
            QThread::msleep(2);
        // The delay counts from the appearance of the file, not from the start of the process, so
        // the kill lands inside the creation however long the engine takes to start.
        QThread::msleep(afterMs);
        if (p.state() == QProcess::Running)
            p.kill();
        ASSERT_TRUE(p.waitForFinished(60000));
        // On a fast machine the run may end before the kill. That round then checks for a complete
        // database instead, and removes it, because the next round would be refused while the name
        // is taken.
        if (p.exitStatus() == QProcess::NormalExit) {
            // Finished before the kill: then it is complete.
            ASSERT_EQ(p.exitCode(), 0);
            EXPECT_EQ(cli({u"versao-banco"_s, file}).out, QString::number(domain::Schema::VersaoAtual) + u'\n');
            QFile::remove(file);
            continue;
        }
        // The clock still runs through the delay and the kill, so a value under a minute shows
        // that the polling loop did not end by its time limit.
        EXPECT_LT(waited.elapsed(), 60000) << "no file appeared";
        // The unfinished work may only exist under the temporary name; the real name must not
        // appear before the database is complete.
        EXPECT_FALSE(QFileInfo::exists(file)) << "killed " << afterMs << " ms after the start of the file";
    }
    // A temporary of a creation still running is not touched.
    const QString running = dir.file(u".Vireo.idb.criando-%1-x"_s.arg(QCoreApplication::applicationPid()));
    // The name carries the process id of this test, which is alive, whereas the ids of the killed
    // runs are dead. An empty file is enough, as only its survival is checked.
    QFile(running).open(QIODevice::WriteOnly);
    const CliRun again = cli({u"criar-banco"_s, file, u"--admin"_s, u"ADMIN"_s, u"--senha-admin-stdin"_s}, "abc\n");
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(cli({u"versao-banco"_s, file}).out, QString::number(domain::Schema::VersaoAtual) + u'\n');
    // The killed runs' temporaries went with the next run.
    EXPECT_EQ(QDir(dir.path()).entryList({u".Vireo.idb.criando-*"_s}, QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(running).fileName()});
    EXPECT_TRUE(domain::PasswordHash::verify(storedPassword(file, u"ADMIN"_s), u"abc"_s));
}

TEST(CliBanco, VersionAndInfo)
{
    vireo::test::TempDir dir;
    const QString file = dir.file(u"Vireo.idb"_s);
    // No --exemplo here, so the table counts below are those of a bare new database.
    const CliRun created = cli({u"criar-banco"_s, file, u"--admin"_s, u"ADMIN"_s, u"--senha-admin"_s, u"abc"_s});
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    // The password sat in the process list: say so.
    EXPECT_TRUE(created.err.contains(u"--senha-admin-stdin"_s)) << created.err.toStdString();

    const CliRun version = cli({u"versao-banco"_s, file});
    EXPECT_EQ(version.exitCode, 0);
    // The output is the bare number and a line break. The 9 is written out here, in the info-banco
    // check and in the upgrade test, while the kill test uses Schema::VersaoAtual; a new schema
    // version means changing these literals too.
    EXPECT_EQ(version.out, u"9\n"_s);

    const CliRun info = cli({u"info-banco"_s, file});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(u"Banco de dados: "_s + file)) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(u"Versão do banco: 9\n"_s));
    // The leading line break and two spaces tie the name to the start of a row, and the closing
    // line break ties the count to its end, so a count of 1 cannot match 10. The one user is the
    // administrator.
    EXPECT_TRUE(QRegularExpression(u"\n  USUARIOS +1\n"_s).match(info.out).hasMatch()) << info.out.toStdString();
    EXPECT_TRUE(QRegularExpression(u"\n  OBRA +0\n"_s).match(info.out).hasMatch());
    EXPECT_TRUE(QRegularExpression(u"\n  TAB_COD_DIV +7\n"_s).match(info.out).hasMatch());
    // The postal table is only held to a lower bound, so its sample rows can change without
    // touching the test.
    const QRegularExpressionMatch cep = QRegularExpression(u"\n  TAB_CEP +(\\d+)\n"_s).match(info.out);
    ASSERT_TRUE(cep.hasMatch());
    EXPECT_GT(cep.captured(1).toInt(), 2000);
    EXPECT_TRUE(info.out.contains(u"demonstração"_s));

    // The call is well formed, so a missing file is exit code 1, not 2. Asking about a file must
    // not create it either.
    const CliRun missing = cli({u"info-banco"_s, dir.file(u"nao-existe.idb"_s)});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(u"não existe"_s));
    EXPECT_FALSE(QFileInfo::exists(dir.file(u"nao-existe.idb"_s)));
}

TEST(CliBanco, BringsAnOldDatabaseForward)
{
    vireo::test::TempDir dir;
    const QString file = dir.file(u"antigo.fdb"_s);
    {
        // Builds a register at schema version 1 and lets go of it at the end of the block, before
        // the tool opens the same file.
        db::Database db = db::Database::create(vireo::test::newDatabaseParams(dir, u"antigo.fdb"_s));
        domain::Schema::cria(db, 1);
    }
    const CliRun up = cli({u"atualizar-banco"_s, file});
    ASSERT_EQ(up.exitCode, 0) << up.err.toStdString();
    // Each step from 2 to 9 is reported on the error stream, eight messages in all, so a skipped
    // step fails by its own number.
    for (int v = 2; v <= 9; ++v)
        EXPECT_TRUE(up.err.contains(u"Versão %1 aplicada."_s.arg(v))) << up.err.toStdString();
    EXPECT_EQ(cli({u"versao-banco"_s, file}).out, u"9\n"_s);

    // Upgrading a current database is a success with nothing to do, which makes the command
    // repeatable.
    const CliRun again = cli({u"atualizar-banco"_s, file});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.err.contains(u"já está na versão 9"_s));
}

TEST(CliBanco, ServerCredentialsComeFromTheCommandLineOrTheSettings)
{
    const auto server = vireo::test::TestServer::fromEnvironment();
    if (!server)
        GTEST_SKIP() << "no test server (run the tests through scripts/test.sh)";
    const QString path = server->databasePath(vireo::test::uniqueName(u"cli"_s));
    // Two passwords share standard input, one per line: first the server account's for
    // --senha-stdin, then the new administrator's for --senha-admin-stdin. The order of the lines
    // matters, not only their presence.
    const CliRun created = cli({u"criar-banco"_s, path, u"--admin"_s, u"ADMIN"_s, u"--usuario"_s, server->adminUser,
                             u"--senha-stdin"_s, u"--senha-admin-stdin"_s},
                            server->adminPassword.toUtf8() + "\nsegredo\n");
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();

    vireo::test::TempDir dir;
    const QString settings = dir.file(u"Vireo.INI"_s);
    // The settings file does not exist yet and no account is given, so the tool must fail and name
    // the setting it lacks.
    const CliRun unconfigured = cli({u"versao-banco"_s, path, u"--configuracao"_s, settings});
    EXPECT_EQ(unconfigured.exitCode, 1);
    EXPECT_TRUE(unconfigured.err.contains(u"ADMIN_PASSWORD"_s)) << unconfigured.err.toStdString();

    QFile f(settings);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The permissions are narrowed to the owner before the password is written into the file.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write("[SERVER]\nPATH=" + path.toUtf8() + "\n[DATABASE]\nADMIN_USER=" + server->adminUser.toUtf8()
            + "\nADMIN_PASSWORD=" + server->adminPassword.toUtf8() + "\n");
    f.close();
    const CliRun version = cli({u"versao-banco"_s, path, u"--configuracao"_s, settings});
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_EQ(version.out, u"9\n"_s);

    // The application's ordinary account reads it too.
    const CliRun asApp = cli({u"info-banco"_s, path, u"--usuario"_s, server->appUser, u"--senha-stdin"_s},
                          server->appPassword.toUtf8() + "\n");
    EXPECT_EQ(asApp.exitCode, 0) << asApp.err.toStdString();
    EXPECT_TRUE(asApp.out.contains(u"Versão do banco: 9"_s));

    // The message must start with the program's own words; startsWith leaves room for further text
    // after them.
    const CliRun wrong = cli({u"versao-banco"_s, path, u"--usuario"_s, server->appUser, u"--senha-stdin"_s}, "errada\n");
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.err.startsWith(u"O servidor recusou o usuário %1 ou a sua senha.\n"_s.arg(server->appUser)))
        << wrong.err.toStdString();

    // The database lives on the server, outside the temporary folder, so it has to be dropped
    // explicitly. The part of the path after the last slash is the name handed to the parameters.
    db::Database::attach(vireo::test::newServerDatabaseParams(*server, path.section(u'/', -1))).drop();
}

// scripts/server-setup.sh against a private Firebird server on 127.0.0.1 that it sets up in
// a temporary folder (never the system service), and what the program finds there.
#include "vireo/db/Database.h"
#include "vireo/db/FbError.h"
#include "vireo/domain/ConnectionFor.h"
#include "vireo/host/HostSession.h"
#include "vireo/os/IniFile.h"
#include "vireo/test/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace vireo;

namespace {

struct ProcessResult
{
    int exitCode = -1;
    QString out;
};

// Starts a program, feeds it the whole input and closes the channel so that a reader sees the end.
// Both streams come back as one text. A process that crashed or was killed gives -1 in place of
// its exit code. The checks inside are EXPECTs, so a failure is recorded and the caller still gets
// a result.
ProcessResult run(const QString &program, const QStringList &args, const QByteArray &input,
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    EXPECT_TRUE(p.waitForStarted());
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(180000));
    ProcessResult r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAll());
    return r;
}

// A port nobody listens on now.
int freePort()
{
    // Port 0 lets the system pick a free one. The listener closes when the function returns, which
    // leaves the number for the server to use.
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    return probe.serverPort();
}

// One installation serves all the tests, since setting up a server for each would be slow. The
// tests therefore share its state: whoever changes the account's password must put it back, as the
// others connect with the one in s_settings.
class ServerSetup : public ::testing::Test
{
protected:
    // The order matters: the folder and the port must be known before setupArgs() uses them, and
    // the settings are read only after the script has written Vireo.INI. Both runs get the same
    // arguments and the same password, so any difference in their output comes from what the first
    // one left.
    static void SetUpTestSuite()
    {
        s_dir = new test::TempDir;
        s_port = freePort();
        s_first = run(script(), setupArgs(), s_adminPassword + "\n");
        s_second = run(script(), setupArgs(), s_adminPassword + "\n");
        s_settings = domain::ConnectionSettings::read(s_dir->file(u"Vireo.INI"_s));
    }
    // The server is stopped before its folder is deleted, because its files are in there.
    static void TearDownTestSuite()
    {
        run(u"bash"_s, {QString::fromUtf8(VIREO_SOURCE_DIR "/scripts/fbserver.sh"), u"stop"_s, s_dir->path()}, {});
        delete s_dir;
    }
    static QString script() { return QString::fromUtf8(VIREO_SOURCE_DIR "/scripts/server-setup.sh"); }
    static QStringList setupArgs()
    {
        return {u"--prefixo"_s, s_dir->path(), u"--porta"_s, QString::number(s_port), u"--endereco"_s, u"127.0.0.1"_s,
                u"--host"_s, u"127.0.0.1"_s, u"--cli"_s, QString::fromUtf8(VIREO_CLI_EXE),
                u"--copia-diaria"_s, s_dir->file(u"copias"_s), u"--copias"_s, u"2"_s};
    }
    static QString databasePath()
    {
        return u"127.0.0.1/%1:%2"_s.arg(s_port).arg(s_dir->file(u"data/Vireo.fdb"_s));
    }
    // Takes the connection from the installation's settings and overrides only the user and the
    // password.
    static db::Database attachAs(const QString &user, const QString &password)
    {
        domain::ConnectionOverrides o;
        o.userName = user;
        o.password = password;
        return db::Database::attach(domain::connectionFor(databasePath(), s_settings, o));
    }

    static inline test::TempDir *s_dir = nullptr;
    static inline int s_port = 0;
    static inline ProcessResult s_first;
    static inline ProcessResult s_second;
    static inline domain::ConnectionSettings s_settings;
    // The apostrophe is there on purpose of the test's reach: a script that pastes the password
    // unquoted into shell or SQL text would break on it.
    static inline const QByteArray s_adminPassword = "Adm'1nS3cret";
};

TEST_F(ServerSetup, RunTwiceTheSecondChangesNothing)
{
    ASSERT_EQ(s_first.exitCode, 0) << s_first.out.toStdString();
    EXPECT_TRUE(s_first.out.contains(u"Conta VIREO criada"_s)) << s_first.out.toStdString();
    EXPECT_TRUE(s_first.out.contains(u"Senha do usuário ADMIN:"_s));
    EXPECT_TRUE(s_first.out.contains(u"PATH="_s + databasePath()));
    ASSERT_EQ(s_second.exitCode, 0) << s_second.out.toStdString();
    EXPECT_TRUE(s_second.out.contains(u"nada foi alterado"_s)) << s_second.out.toStdString();
    // The first run may change the server's configuration; the second must not mention it at all.
    EXPECT_FALSE(s_second.out.contains(u"firebird.conf:"_s));
    // The generated account password is kept and printed again for the workstations.
    ASSERT_FALSE(s_settings.appPassword.isEmpty());
    EXPECT_TRUE(s_second.out.contains(u"APP_PASSWORD="_s + s_settings.appPassword));
    // Removes the owner's read and write bits and expects nothing to be left, so any right for
    // group or others fails, and so does an execute bit. Qt reports the owner and the current user
    // separately, hence both pairs in the mask.
    for (const QString &f : {s_dir->file(u"Vireo.INI"_s), s_dir->file(u"data/Vireo.fdb"_s)})
        EXPECT_EQ(QFile::permissions(f) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                  QFileDevice::Permissions()) << f.toStdString();
}

TEST_F(ServerSetup, TheProgramsAccountWorksTheRegisterButChangesNoMetadata)
{
    db::Database db = attachAs(u"VIREO"_s, s_settings.appPassword);
    EXPECT_GT(db.scalar(u"SELECT COUNT(*) FROM USUARIOS"_s).toInt(), 0);
    // Setting the column to itself needs the right to update but leaves the shared data as it was.
    db.executeCommitted(u"UPDATE PREFEITURA SET NM_PREFEITURA = NM_PREFEITURA"_s);
    // GEN_ID with a step of 1 advances the generator, so this tests the right to use it and not
    // just to read a table.
    EXPECT_GT(db.scalar(u"SELECT GEN_ID(SEQUENCIAL_OBRA, 1) FROM RDB$DATABASE"_s).toInt(), 0);
    for (const QString &ddl : {u"CREATE TABLE INTRUSA (A INTEGER)"_s, u"DROP TABLE OBRA"_s,
                               u"ALTER TABLE OBRA ADD NOVA INTEGER"_s, u"DROP VIEW V_DADOS_EXPORTACAO"_s}) {
        EXPECT_THROW(db.executeCommitted(ddl), db::FbError) << ddl.toStdString();
    }
}

TEST_F(ServerSetup, AWrongAccountPasswordSaysWhy)
{
    domain::ConnectionSettings wrong = s_settings;
    wrong.appPassword = u"errada"_s;
    // The same session is used for both attempts: a failed connection must not block a later one,
    // and the reason it left must be cleared by the success.
    host::HostSession session;
    EXPECT_FALSE(session.connect(databasePath(), wrong));
    EXPECT_EQ(session.connectionReason(), u"usuário ou senha do servidor"_s);
    EXPECT_TRUE(session.connect(databasePath(), s_settings)) << session.connectionError().toStdString();
    EXPECT_TRUE(session.connectionReason().isEmpty());
}

TEST_F(ServerSetup, LegacyAuthenticationAndPlainWireAreRefused)
{
    // A client configured for the old authentication without encryption, and the same
    // client with SRP as the control.
    test::TempDir client;
    // FIREBIRD points the client at this folder as its root, so the message file has to be there
    // next to the configuration.
    QFile::copy(s_dir->file(u"root/firebird.msg"_s), client.file(u"firebird.msg"_s));
    // Writes the given configuration over the previous one and runs a query with isql. User and
    // password travel in ISC_USER and ISC_PASSWORD. The word LIGOU in the output is the sign that
    // the connection was made and the query ran.
    const auto attempt = [&](const QByteArray &conf) {
        QFile f(client.file(u"firebird.conf"_s));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conf);
        f.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"FIREBIRD"_s, client.path());
        env.insert(u"ISC_USER"_s, u"SYSDBA"_s);
        env.insert(u"ISC_PASSWORD"_s, QString::fromUtf8(s_adminPassword));
        return run(u"isql-fb"_s, {u"-q"_s, databasePath()}, "SELECT 'LIGOU' FROM RDB$DATABASE;\n", env);
    };
    // The control comes first: it shows that the path, the account and the client folder work, so
    // the failures below are due to the configuration alone.
    const ProcessResult srp = attempt("AuthClient = Srp\n");
    EXPECT_TRUE(srp.out.contains(u"LIGOU"_s)) << srp.out.toStdString();
    // The second entry differs from the control only in WireCrypt, so it shows that the server
    // insists on encryption even when the authentication is accepted.
    for (const QByteArray &conf : {QByteArray("AuthClient = Legacy_Auth\nWireCrypt = Disabled\n"),
                                   QByteArray("AuthClient = Srp\nWireCrypt = Disabled\n")}) {
        const ProcessResult r = attempt(conf);
        EXPECT_FALSE(r.out.contains(u"LIGOU"_s)) << conf.toStdString() << r.out.toStdString();
    }
}

TEST_F(ServerSetup, TheHostOnTheServersMachineRestoresItsAccount)
{
    domain::ConnectionSettings settings = s_settings;
    settings.appPassword = u"Outra-Senha-9"_s;
    // Changing the account needs the administrator's password, which the settings must therefore
    // hold.
    ASSERT_FALSE(settings.adminPassword.isEmpty());
    // Afterwards the server has to agree with the changed copy of the settings: the new password
    // connects and the previous one is refused.
    host::HostSession::ensureAppAccount(databasePath(), settings);
    EXPECT_NO_THROW(attachAs(u"VIREO"_s, settings.appPassword).detach());
    EXPECT_THROW(attachAs(u"VIREO"_s, s_settings.appPassword), db::FbError);
    // Back to the installation's password, through the tool the script runs.
    const ProcessResult again = run(QString::fromUtf8(VIREO_CLI_EXE),
                          {u"conta-aplicacao"_s, databasePath(), u"--configuracao"_s, s_dir->file(u"Vireo.INI"_s)}, {});
    EXPECT_EQ(again.exitCode, 0) << again.out.toStdString();
    EXPECT_TRUE(again.out.contains(u"Senha da conta VIREO alterada"_s)) << again.out.toStdString();
    EXPECT_NO_THROW(attachAs(u"VIREO"_s, s_settings.appPassword).detach());
}

TEST_F(ServerSetup, TheNightlyCopyKeepsTheLastCopiesAndFailsVisibly)
{
    QFile unit(s_dir->file(u"systemd/vireo-copia.service"_s));
    ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
    const QString service = QString::fromUtf8(unit.readAll());
    // Takes the text after the first "ExecStart=" and cuts it at the end of that line.
    const QString execStart = service.section(u"ExecStart="_s, 1).section(u'\n', 0, 0);
    EXPECT_TRUE(service.contains(u"Type=oneshot"_s));
    // The first word is the command itself, so the comparison starts at the second: tool,
    // settings, database, folder and number of copies.
    EXPECT_EQ(execStart.split(u' ').mid(1),
              (QStringList{QString::fromUtf8(VIREO_CLI_EXE), s_dir->file(u"Vireo.INI"_s), databasePath(),
                           s_dir->file(u"copias"_s), u"2"_s}));
    QFile timerFile(s_dir->file(u"systemd/vireo-copia.timer"_s));
    ASSERT_TRUE(timerFile.open(QIODevice::ReadOnly));
    const QString timer = QString::fromUtf8(timerFile.readAll());
    // Persistent=true makes systemd run a missed copy once the machine is on again.
    EXPECT_TRUE(timer.contains(u"OnCalendar=*-*-* 02:30:00"_s) && timer.contains(u"Persistent=true"_s)) << timer.toStdString();
    EXPECT_TRUE(timer.contains(u"WantedBy=timers.target"_s));

    // The command the unit runs, run here as systemd would, after two older copies.
    const QDir copies(s_dir->file(u"copias"_s));
    for (const QString &old : {u"Vireo-20200101-000000.bks"_s, u"Vireo-20200102-000000.bks"_s}) {
        QFile f(copies.filePath(old));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QStringList command = execStart.split(u' ');
    const ProcessResult ok = run(command.front(), command.mid(1), {});
    ASSERT_EQ(ok.exitCode, 0) << ok.out.toStdString();
    EXPECT_TRUE(ok.out.contains(u"vireo-copia: cópia "_s)) << ok.out.toStdString();
    const QStringList kept = copies.entryList({u"Vireo-*.bks"_s}, QDir::Files, QDir::Name);
    // The names sort by date, so the last entry is the new copy. Its size above zero tells it from
    // the empty files made above.
    ASSERT_EQ(kept.size(), 2) << kept.join(u' ').toStdString();
    EXPECT_EQ(kept.front(), u"Vireo-20200102-000000.bks"_s);
    EXPECT_GT(QFileInfo(copies.filePath(kept.back())).size(), 0);

    // A copy that cannot be made fails the unit and leaves no half file.
    QStringList broken = command;
    // Index 3 is the database: 0 is the command, 1 the tool and 2 the settings file. Only that
    // argument changes, so the failure comes from the missing database.
    broken[3] = databasePath() + u".nao-existe"_s;
    const ProcessResult failed = run(broken.front(), broken.mid(1), {});
    EXPECT_NE(failed.exitCode, 0);
    EXPECT_TRUE(failed.out.contains(u"FALHOU"_s)) << failed.out.toStdString();
    // Still two: the failed run has added no partial file, nor has it removed an older copy to
    // make room.
    EXPECT_EQ(copies.entryList({u"Vireo-*.bks"_s}, QDir::Files).size(), 2);
}

} // namespace

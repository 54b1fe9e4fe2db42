/*
 * Checks how connectionFor turns a database path, the settings file and the overrides into
 * connection parameters. The first tests use settings built in memory and only compare the result;
 * the third writes a real settings file and reads it back; the last creates a database on a test
 * server and connects with both accounts, and is skipped when no server is configured. Paths,
 * accounts and passwords are chosen so that every expected value shows which source it came from.
 */
#include "vireo/db/Database.h"
#include "vireo/db/FbError.h"
#include "vireo/domain/ConnectionFor.h"
#include "vireo/domain/CriaBanco.h"
#include "vireo/os/IniFile.h"
#include "vireo/test/TestDatabase.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;
using namespace vireo;
using namespace vireo::domain;
using Account = ConnectionOverrides::Account;

namespace {

// Settings with both accounts filled in and the file marked as readable by others, which is the
// condition under which a warning can arise.
ConnectionSettings openSettings()
{
    ConnectionSettings s;
    s.appPassword = u"app-pw"_s;
    s.adminUser = u"ADMSRV"_s;
    s.adminPassword = u"adm-pw"_s;
    s.file = u"/opt/vireo/Vireo.INI"_s;
    s.readableByOthers = true;
    return s;
}

// An override left out stays an empty optional, which differs from an override that holds an empty
// string.
ConnectionOverrides as(Account account, std::optional<QString> user = {}, std::optional<QString> password = {})
{
    ConnectionOverrides o;
    o.account = account;
    o.userName = std::move(user);
    o.password = std::move(password);
    return o;
}

// One row of the table below: the inputs, then the expected parameters. The text in what is
// printed on failure, since all rows run inside one test.
struct Case
{
    const char *what;
    QString path;
    Account account;
    std::optional<QString> user;
    std::optional<QString> password;
    QString server; // expected serverName
    QString userName;
    QString secret;
    bool warned;
};

} // namespace

TEST(ConnectionFor, TheAccountAndItsPasswordFollowThePathAndTheOverrides)
{
    // A bare file name is expected back as an absolute path, resolved against the directory the
    // test runs in.
    const QString relativeFile = QDir::current().absoluteFilePath(u"banco.fdb"_s);
    // A warning is expected only where a password from the settings goes to a server: the local
    // rows use "app-pw" without one, and "lida" replaces the stored password, so it brings none
    // either. The drive letter row shows that the colon in "C:\" does not make the path a server
    // path.
    const Case cases[] = {
        {"program, local file", u"/dados/Vireo.idb"_s, Account::Application, {}, {}, u"/dados/Vireo.idb"_s,
         u"VIREO"_s, u"app-pw"_s, false},
        {"program, drive letter", u"C:\\Dados\\Vireo.idb"_s, Account::Application, {}, {},
         u"C:\\Dados\\Vireo.idb"_s, u"VIREO"_s, u"app-pw"_s, false},
        {"program, server", u"srv01:/dados/vireo.idb"_s, Account::Application, {}, {}, u"srv01:/dados/vireo.idb"_s,
         u"VIREO"_s, u"app-pw"_s, true},
        {"tool, local file", u"banco.fdb"_s, Account::Administrator, {}, {}, relativeFile, u"SYSDBA"_s, QString(),
         false},
        {"tool, local file, given account", u"banco.fdb"_s, Account::Administrator, u"DONO"_s, u"s1"_s, relativeFile,
         u"DONO"_s, u"s1"_s, false},
        {"tool, server, settings", u"127.0.0.1/3050:/d/v.fdb"_s, Account::Administrator, {}, {},
         u"127.0.0.1/3050:/d/v.fdb"_s, u"ADMSRV"_s, u"adm-pw"_s, true},
        {"tool, server, password from stdin", u"srv:/d/v.fdb"_s, Account::Administrator, {}, u"lida"_s,
         u"srv:/d/v.fdb"_s, u"ADMSRV"_s, u"lida"_s, false},
        {"tool, server, given account", u"srv:/d/v.fdb"_s, Account::Administrator, u"OUTRO"_s, u"lida"_s,
         u"srv:/d/v.fdb"_s, u"OUTRO"_s, u"lida"_s, false},
    };
    for (const Case &c : cases) {
        // Starting with text in it proves that connectionFor clears the warning when there is
        // nothing to report.
        QString warning = u"left over"_s;
        const db::ConnectionParams p =
            connectionFor(c.path, openSettings(), as(c.account, c.user, c.password), &warning);
        EXPECT_EQ(p.serverName, c.server) << c.what;
        EXPECT_EQ(p.userName, c.userName) << c.what;
        EXPECT_EQ(p.password, c.secret) << c.what;
        EXPECT_EQ(!warning.isEmpty(), c.warned) << c.what << ": " << warning.toStdString();
        EXPECT_TRUE(p.enableBcd && p.blobsToCache == 10240) << c.what;
    }
    // The same server and stored password as in a warned row, but with a private file: the file's
    // permissions alone decide.
    QString warning;
    ConnectionSettings privateFile = openSettings();
    privateFile.readableByOthers = false;
    connectionFor(u"srv:/d/v.fdb"_s, privateFile, as(Account::Administrator), &warning);
    EXPECT_TRUE(warning.isEmpty());
}

TEST(ConnectionFor, AServerWithoutCredentialsIsRefused)
{
    // Another account never borrows the administrator's password of the file.
    EXPECT_THROW(connectionFor(u"srv:/d/v.fdb"_s, openSettings(), as(Account::Administrator, u"OUTRO"_s)),
                 db::DbUsageError);
    // Only the file name is set, because the message has to tell the user which file to complete.
    ConnectionSettings none;
    none.file = u"/opt/vireo/Vireo.INI"_s;
    try {
        connectionFor(u"srv:/d/v.fdb"_s, none, as(Account::Administrator));
        FAIL() << "no credentials";
    } catch (const db::DbUsageError &e) {
        EXPECT_TRUE(e.message().contains(u"ADMIN_USER e ADMIN_PASSWORD na seção [DATABASE] de /opt/vireo/Vireo.INI"_s))
            << e.message().toStdString();
    }
    // A local file needs none.
    EXPECT_NO_THROW(connectionFor(u"/d/v.fdb"_s, none, as(Account::Administrator)));
}

TEST(ConnectionFor, SettingsAreReadFromTheInstallationsFile)
{
    vireo::test::TempDir dir;
    const QString file = dir.file(u"Vireo.INI"_s);
    const ConnectionSettings missing = ConnectionSettings::read(file);
    EXPECT_TRUE(missing.appPassword.isEmpty() && missing.adminUser.isEmpty() && missing.adminPassword.isEmpty());
    EXPECT_EQ(missing.file, file);
    EXPECT_FALSE(QFile::exists(file)) << "reading creates nothing";

    const os::IniFile ini(file);
    ini.writeString(u"DATABASE"_s, u"APP_PASSWORD"_s, u"a\\b"_s);
    ini.writeString(u"DATABASE"_s, u"ADMIN_USER"_s, u"SYSDBA"_s);
    // Section and key are written in lower case here and still found by read, so their case does
    // not matter.
    ini.writeString(u"database"_s, u"admin_password"_s, u"x"_s);
    // Read permission for others is what sets readableByOthers; taking it away below clears the
    // flag on the next read.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    ConnectionSettings s = ConnectionSettings::read(file);
    EXPECT_EQ(s.appPassword, u"a\\b"_s);
    EXPECT_EQ(s.adminUser, u"SYSDBA"_s);
    EXPECT_EQ(s.adminPassword, u"x"_s);
    EXPECT_TRUE(s.readableByOthers);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE(ConnectionSettings::read(file).readableByOthers);
}

TEST(ConnectionFor, BothAccountsOfTheSettingsReachTheServer)
{
    const auto server = vireo::test::TestServer::fromEnvironment();
    if (!server)
        GTEST_SKIP() << "no test server (run the tests through scripts/test.sh)";
    vireo::test::TempDir dir;
    const QString file = dir.file(u"Vireo.INI"_s);
    const os::IniFile ini(file);
    ini.writeString(u"DATABASE"_s, u"APP_PASSWORD"_s, server->appPassword);
    ini.writeString(u"DATABASE"_s, u"ADMIN_USER"_s, server->adminUser);
    ini.writeString(u"DATABASE"_s, u"ADMIN_PASSWORD"_s, server->adminPassword);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const ConnectionSettings settings = ConnectionSettings::read(file);
    const QString path = server->databasePath(vireo::test::uniqueName(u"conexao"_s));

    // The administrator creates the database, then the program's own account attaches to it. The
    // single row in USUARIOS comes from CriaBanco.
    db::Database admin = CriaBanco(connectionFor(path, settings, as(Account::Administrator)), u"ADMIN"_s, u"segredo"_s);
    db::Database app = db::Database::attach(connectionFor(path, settings));
    EXPECT_EQ(app.scalar(u"SELECT CURRENT_USER FROM RDB$DATABASE"_s).toString(), u"VIREO"_s);
    EXPECT_EQ(app.scalar(u"SELECT COUNT(*) FROM USUARIOS"_s).toInt(), 1);
    // The program's connection must go first, since Firebird refuses to drop a database that
    // others are using.
    app.detach();
    admin.drop();
}

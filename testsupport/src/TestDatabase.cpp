/*
 * Supplies what database tests need around them: temporary directories, connection parameters for
 * a local file or a test server, file names and single-row inserts. Environment variables choose
 * the server and can replace the built-in source directory. The parameter functions only fill in a
 * structure; creating the database is left to the caller.
 */
#include "vireo/test/TestDatabase.h"

#include "vireo/db/Transaction.h"

#include <QStringList>

#include <QDir>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace vireo::test {

TempDir::TempDir() : m_dir(QDir::tempPath() + u"/vireo-test-XXXXXX"_s)
{
    // The embedded engine runs in this process; a server reads the file as its own user.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

std::optional<TestServer> TestServer::fromEnvironment()
{
    TestServer s;
    s.address = qEnvironmentVariable("VIREO_TEST_SERVER");
    // The address alone decides whether there is a server; other variables that are not set leave
    // their fields empty, except the administrator's name, which has a default.
    if (s.address.isEmpty())
        return std::nullopt;
    s.directory = qEnvironmentVariable("VIREO_TEST_SERVER_DIR");
    s.adminUser = qEnvironmentVariable("VIREO_TEST_SERVER_USER", u"SYSDBA"_s);
    s.adminPassword = qEnvironmentVariable("VIREO_TEST_SERVER_PASSWORD");
    s.appUser = qEnvironmentVariable("VIREO_TEST_SERVER_APP_USER");
    s.appPassword = qEnvironmentVariable("VIREO_TEST_SERVER_APP_PASSWORD");
    return s;
}

QString TestServer::databasePath(const QString &name) const
{
    return address + u':' + directory + u'/' + name;
}

db::ConnectionParams newDatabaseParams(const TempDir &dir, const QString &name)
{
    db::ConnectionParams p;
    p.serverName = dir.file(name);
    p.userName = u"SYSDBA"_s;
    return p;
}

db::ConnectionParams newServerDatabaseParams(const TestServer &server, const QString &name)
{
    db::ConnectionParams p;
    p.serverName = server.databasePath(name);
    p.userName = server.adminUser;
    p.password = server.adminPassword;
    return p;
}

QString uniqueName(const QString &prefix)
{
    // Id128 writes the UUID as 32 hexadecimal digits without braces or hyphens, so prefix "a"
    // gives "a-", the digits and ".fdb".
    return prefix + u'-' + QUuid::createUuid().toString(QUuid::Id128) + u".fdb"_s;
}

QString sourceDir()
{
    const QString s = qEnvironmentVariable("VIREO_SOURCE_DIR");
    return s.isEmpty() ? QString::fromUtf8(VIREO_SOURCE_DIR_DEFAULT) : s;
}

db::Value insertRow(db::Database &db, const QString &table, const QVariantMap &values, const QString &returning)
{
    QStringList marks;
    std::vector<db::Value> params;
    // The loop and keys() both follow the map's sorted order, which keeps each value under its own
    // column. Keys B and A give "(A, B) VALUES (?, ?)" with A's value first. Table and column
    // names go into the SQL as they stand; only the values are bound.
    for (auto it = values.begin(); it != values.end(); ++it) {
        marks << u"?"_s;
        params.push_back(it.value());
    }
    QString sql = u"INSERT INTO %1 (%2) VALUES (%3)"_s
                      .arg(table, values.keys().join(u", "_s), marks.join(u", "_s));
    if (!returning.isEmpty())
        sql += u" RETURNING "_s + returning;
    db::Transaction t = db.startTransaction();
    // The comma expression runs the insert and yields an empty Value; with a returning column,
    // scalar() both inserts and fetches.
    const db::Value v = returning.isEmpty() ? (t.execute(sql, params), db::Value()) : t.scalar(sql, params);
    t.commit();
    return v;
}

} // namespace vireo::test

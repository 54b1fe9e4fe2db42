#pragma once

#include "vireo/db/Database.h"

#include <QString>
#include <QVariantMap>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace vireo::test {

using namespace Qt::StringLiterals;

// A directory removed with its contents when the object goes away.
class TempDir
{
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Where the tests' private Firebird server listens, when the test scripts started one:
// VIREO_TEST_SERVER ("127.0.0.1/PORT"), VIREO_TEST_SERVER_DIR (a directory the server may
// write), VIREO_TEST_SERVER_USER/PASSWORD (its administrator) and
// VIREO_TEST_SERVER_APP_USER/PASSWORD (an ordinary account).
struct TestServer
{
    QString address;
    QString directory;
    QString adminUser;
    QString adminPassword;
    QString appUser;
    QString appPassword;

    static std::optional<TestServer> fromEnvironment();
    // "address:directory/name"
    QString databasePath(const QString &name) const;
};

// Connection parameters of a new, not yet existing database file: a local file in dir, or
// a file of the test server when server is given.
db::ConnectionParams newDatabaseParams(const TempDir &dir, const QString &name = u"test.fdb"_s);
db::ConnectionParams newServerDatabaseParams(const TestServer &server, const QString &name);

// A unique name for a database file on the test server.
QString uniqueName(const QString &prefix);

// Inserts one row (columns in the map's order) in its own transaction; the value of the
// returning column when one is named.
db::Value insertRow(db::Database &db, const QString &table, const QVariantMap &values,
                    const QString &returning = QString());

// Root of the source tree (for fixtures).
QString sourceDir();

} // namespace vireo::test

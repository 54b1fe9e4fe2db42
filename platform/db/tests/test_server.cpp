/*
 * Creates a database on a real server as administrator, then works in it through a second
 * connection under an ordinary account. Rows and accented text must pass between the two, and a
 * wrong password must be refused.
 */
#include "vireo/db/Database.h"
#include "vireo/db/FbError.h"
#include "vireo/db/Transaction.h"
#include "vireo/test/TestDatabase.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace vireo::db;

// Through a Firebird server on 127.0.0.1 (started by the test scripts).
TEST(ServerConnection, AdministratorCreatesAnOrdinaryAccountWorks)
{
    const auto server = vireo::test::TestServer::fromEnvironment();
    if (!server)
        GTEST_SKIP() << "no test server (run the tests through scripts/test.sh)";
    auto admin = vireo::test::newServerDatabaseParams(*server, vireo::test::uniqueName(u"db"_s));
    ASSERT_TRUE(admin.isRemote());
    Database db = Database::create(admin);
    db.executeCommitted(u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NM VARCHAR(30))"_s);
    // The table belongs to the administrator, so the other account needs this grant before its
    // insert.
    db.executeCommitted(u"GRANT SELECT, INSERT, UPDATE, DELETE ON T TO %1"_s.arg(server->appUser));

    ConnectionParams app = admin;
    app.userName = server->appUser;
    app.password = server->appPassword;
    Database appDb = Database::attach(app);
    appDb.executeCommitted(u"INSERT INTO T (ID, NM) VALUES (?, ?)"_s, {1, u"Conceição"_s});
    EXPECT_EQ(db.scalar(u"SELECT NM FROM T WHERE ID = 1"_s).toString(), u"Conceição"_s);
    EXPECT_EQ(appDb.scalar(u"SELECT CURRENT_USER FROM RDB$DATABASE"_s).toString(), server->appUser);

    ConnectionParams wrong = app;
    wrong.password = u"errada"_s;
    try {
        Database::attach(wrong);
        FAIL() << "attached with a wrong password";
    } catch (const FbError &e) {
        // The engine's error code is checked, since message wording may vary.
        EXPECT_TRUE(e.hasCode(gds::LoginFailed)) << e.message().toStdString();
    }
    // Firebird refuses to drop a database while another connection is attached, so this one goes
    // first.
    appDb.detach();
    db.drop();
}

// The program's database session driven without a window, as the main window drives it.
#include "vireo/db/FbError.h"
#include "vireo/db/Session.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/CriaBanco.h"
#include "vireo/host/HostSession.h"
#include "vireo/host/UserAccounts.h"
#include "vireo/test/TestDatabase.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;
using namespace vireo;
using namespace vireo::host;

namespace {

// A register database file with its administrator ADMIN ("segredo") and the user MARIA
// (level 1, "maria").
class SessionOnAFile : public ::testing::Test
{
protected:
    // CriaBanco creates the database and returns the owner's connection. It stays open in admin,
    // so a test can change rows behind the session's back and count the session's connections from
    // outside.
    void SetUp() override
    {
        path = vireo::test::newDatabaseParams(dir, u"Vireo.idb"_s).serverName;
        db::ConnectionParams owner;
        owner.serverName = path;
        owner.userName = u"SYSDBA"_s;
        admin = domain::CriaBanco(owner, u"ADMIN"_s, u"segredo"_s);
        // The password goes in through storedPassword, the form the login expects in the register.
        // The insert is committed at once, because the session reads over another connection and
        // would not see pending work.
        admin.executeCommitted(u"INSERT INTO USUARIOS (ID_USUARIO, CS_ACESSO, ID_PASS) VALUES ('MARIA', 1, ?)"_s,
                               {UserAccounts::storedPassword(u"maria"_s)});
        settings.appPassword = u"app-pw"_s;
    }
    // Counts the connections other than admin's own, leaving out the engine's system ones, so the
    // result is what the session and its copies hold open.
    int attachments()
    {
        return admin.scalar(u"SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 AND "
                            u"MON$ATTACHMENT_ID <> CURRENT_CONNECTION"_s)
            .toInt();
    }

    // Declared first and so destroyed last: admin lets go of the database file before the folder
    // is removed.
    vireo::test::TempDir dir;
    QString path;
    db::Database admin;
    domain::ConnectionSettings settings;
};

} // namespace

TEST_F(SessionOnAFile, ConnectsWithTheProgramsAccountAndReadsTheCityHall)
{
    admin.executeCommitted(u"INSERT INTO PREFEITURA (ID_PREFEITURA, NM_PREFEITURA) VALUES ('12345678000195', 'Teste')"_s);
    HostSession session;
    ASSERT_TRUE(session.connect(path, settings)) << session.connectionError().toStdString();
    EXPECT_TRUE(session.connectionError().isEmpty());
    // The session connects with the program's account and the password from the settings, not as
    // the owner who created the database.
    EXPECT_EQ(session.database().params().userName, u"VIREO"_s);
    EXPECT_EQ(session.database().params().password, u"app-pw"_s);
    // Equal handles mean that the modules share this connection and have not opened a second one.
    EXPECT_EQ(db::Session::first().handle(), session.database().handle()) << "the modules' connection";
    EXPECT_TRUE(session.cityHallConfigured());
    EXPECT_EQ(session.cityHall().NmPrefeitura, u"Teste"_s);
    EXPECT_EQ(attachments(), 1);

    // Connecting again first closes what was open: still one attachment.
    const db::Database before = session.database();
    // The copy taken before this call refers to the old connection. That it reports closed
    // afterwards shows that connect really ended that connection and did not merely replace the
    // session's own reference.
    ASSERT_TRUE(session.connect(path, settings));
    EXPECT_FALSE(before.isOpen());
    EXPECT_EQ(attachments(), 1);
}

TEST_F(SessionOnAFile, AFailedConnectionKeepsTheEnginesError)
{
    HostSession session;
    EXPECT_FALSE(session.connect(dir.file(u"nenhum.idb"_s), settings));
    EXPECT_FALSE(session.isConnected());
    EXPECT_TRUE(session.connectionError().contains(u"nenhum.idb"_s)) << session.connectionError().toStdString();
    // A failed attempt must leave no open connection behind for the modules to find.
    EXPECT_FALSE(db::Session::firstOpen().has_value());

    EXPECT_FALSE(session.connect(QString(), settings));
    EXPECT_EQ(session.connectionError(), u"Nenhum banco de dados foi informado."_s);

    // The same object can be used after failures, and a success clears the old error text.
    ASSERT_TRUE(session.connect(path, settings));
    EXPECT_TRUE(session.connectionError().isEmpty());
}

TEST_F(SessionOnAFile, LoginGivesTheLevelOrTheReason)
{
    HostSession session;
    ASSERT_TRUE(session.connect(path, settings));
    // Returns the reason for the refusal after checking that the level is 0, the value that stands
    // for no access.
    const auto refused = [&](const QString &user, const QString &password) {
        const HostSession::Login r = session.login(user, password);
        EXPECT_EQ(r.level, 0) << user.toStdString();
        return r.refusal;
    };
    EXPECT_EQ(refused(u"ADMIN"_s, u"errada"_s), u"Senha incorreta."_s);
    EXPECT_EQ(refused(u"JOSE"_s, u"x"_s), u"Usuário não cadastrado."_s);
    // Refused attempts leave the session without a user or a level.
    EXPECT_EQ(session.accessLevel(), 0);
    EXPECT_TRUE(session.user().isEmpty());

    const HostSession::Login ok = session.login(u"MARIA"_s, u"maria"_s);
    EXPECT_EQ(ok.level, 1);
    EXPECT_TRUE(ok.refusal.isEmpty());
    EXPECT_EQ(session.accessLevel(), 1);
    EXPECT_EQ(session.user(), u"MARIA"_s);
    EXPECT_EQ(session.loginPassword(), u"maria"_s);

    ASSERT_TRUE(session.changePassword(session.user(), u"nova"_s));
    EXPECT_EQ(session.loginPassword(), u"maria"_s) << "the password typed at login stays";
    QString why;
    // The optional last argument receives the reason when the change is refused.
    EXPECT_FALSE(session.changePassword(u"JOSE"_s, u"nova"_s, &why));
    EXPECT_EQ(why, u"Usuário não cadastrado."_s);

    // A new connection starts with nobody logged in; the new password is the one.
    ASSERT_TRUE(session.connect(path, settings));
    EXPECT_EQ(session.accessLevel(), 0);
    // The old password now fails over a new connection, so the change was stored in the register
    // and not just kept in the session.
    EXPECT_EQ(refused(u"MARIA"_s, u"maria"_s), u"Senha incorreta."_s);
    EXPECT_EQ(session.login(u"MARIA"_s, u"nova"_s).level, 1);

    // The engine ignores trailing blanks in the comparison; the session keeps the login as the
    // register spells it, or the user window would let ADMIN delete himself.
    ASSERT_EQ(session.login(u"ADMIN "_s, u"segredo"_s).level, 3);
    EXPECT_EQ(session.user(), u"ADMIN"_s);
}

TEST_F(SessionOnAFile, TheStartUpChecks)
{
    HostSession session;
    ASSERT_TRUE(session.connect(path, settings));
    EXPECT_TRUE(session.versionOk());
    EXPECT_FALSE(session.cityHallConfigured());
    EXPECT_TRUE(session.cepUpdateDate().isEmpty());

    // Written through admin while the session is already connected. The checks see each change
    // without a new connection, so the values are read when asked for.
    admin.executeCommitted(u"INSERT INTO VIREO_INI (ID_ITEM, TX_DESCRICAO) VALUES ('DT_ATU_CEP', '01/03/2026')"_s);
    EXPECT_EQ(session.cepUpdateDate(), u"01/03/2026"_s);
    admin.executeCommitted(u"UPDATE VIREO_INI SET TX_DESCRICAO = '5' WHERE ID_ITEM = 'VERSAO_BANCO'"_s);
    EXPECT_FALSE(session.versionOk());
    admin.executeCommitted(u"DELETE FROM VIREO_INI WHERE ID_ITEM = 'VERSAO_BANCO'"_s);
    EXPECT_FALSE(session.versionOk()) << "a missing version counts as -1";
}

TEST_F(SessionOnAFile, CloseAllClosesTheViewsFirstThenTheConnectionOnce)
{
    HostSession session;
    int closings = 0;
    bool openWhileClosingViews = false;
    // The callback notes whether the connection was still open when the views were told to close,
    // which fixes the order of the two steps.
    session.setCloseViews([&] {
        ++closings;
        openWhileClosingViews = session.isConnected();
    });
    ASSERT_TRUE(session.connect(path, settings));
    ASSERT_EQ(session.login(u"ADMIN"_s, u"segredo"_s).level, 3);
    const db::Database modulesCopy = db::Session::first();

    // Work pending on the connection keeps it open, and the user logged in.
    {
        // The block limits the life of the pending transaction. It ends with the block, and only
        // then can the second closeAll succeed.
        db::Database copy = modulesCopy;
        db::Transaction pending = copy.startTransaction();
        // The refusal comes as an exception and must change nothing: the connection stays open and
        // the login valid.
        EXPECT_THROW(session.closeAll(), db::DbUsageError);
        EXPECT_TRUE(session.isConnected());
        EXPECT_EQ(session.accessLevel(), 3);
        EXPECT_EQ(copy.scalar(u"SELECT COUNT(*) FROM USUARIOS"_s).toInt(), 2) << "and usable";
    }
    // Reset so that the count below covers the successful closing alone, whatever the refused
    // attempt called.
    closings = 0;

    session.closeAll();
    EXPECT_EQ(closings, 1);
    EXPECT_TRUE(openWhileClosingViews) << "the views let go before the connection closes";
    EXPECT_FALSE(session.isConnected());
    EXPECT_FALSE(modulesCopy.isOpen()) << "no copy keeps the file open";
    EXPECT_FALSE(db::Session::firstOpen().has_value());
    // Asks the engine itself, since isOpen reports only what this side believes.
    EXPECT_EQ(attachments(), 0);
    EXPECT_EQ(session.accessLevel(), 0);
    EXPECT_TRUE(session.user().isEmpty());

    session.closeAll();
    EXPECT_EQ(closings, 1) << "nothing left to close";
}

TEST(SessionOnAServer, TheProgramsAccountFromTheSettingsLogsIn)
{
    const auto server = vireo::test::TestServer::fromEnvironment();
    if (!server)
        GTEST_SKIP() << "no test server (run the tests through scripts/test.sh)";
    // A unique name keeps runs on the same server from meeting each other's database.
    const db::ConnectionParams owner =
        vireo::test::newServerDatabaseParams(*server, vireo::test::uniqueName(u"sessao"_s));
    // Only the creator's connection is given up; the database stays on the server for the session.
    domain::CriaBanco(owner, u"ADMIN"_s, u"segredo"_s).detach();

    domain::ConnectionSettings settings;
    settings.appPassword = u"errada"_s;
    {
        // The session lives in its own block, so its connection is gone before the database is
        // dropped.
        HostSession session;
        EXPECT_FALSE(session.connect(owner.serverName, settings));
        EXPECT_FALSE(session.connectionError().isEmpty());

        settings.appPassword = server->appPassword;
        ASSERT_TRUE(session.connect(owner.serverName, settings)) << session.connectionError().toStdString();
        EXPECT_EQ(session.database().params().userName, u"VIREO"_s);
        // Asks the server which account it accepted; the check above sees only the name that was
        // sent.
        EXPECT_EQ(db::Database(session.database()).scalar(u"SELECT CURRENT_USER FROM RDB$DATABASE"_s).toString(),
                  server->appUser);
        EXPECT_EQ(session.login(u"ADMIN"_s, u"segredo"_s).level, 3);
        EXPECT_TRUE(session.versionOk());
    }
    EXPECT_FALSE(db::Session::firstOpen().has_value()) << "the session closes with its owner";
    // Attaches once more as the owner to remove the database, which would otherwise stay on the
    // server.
    db::Database::attach(owner).drop();
}

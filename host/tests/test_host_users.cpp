/*
 * Logs in and changes passwords through UserAccounts against real databases, checking both the
 * value returned and what is left in USUARIOS.ID_PASS. The Users fixture builds a new database for
 * each test, and its stored helper reads the password column directly, so a change of storage
 * format shows. Two formats are covered: the hash of PasswordHash and the scrambled text of
 * VireoLib::Cript, which a successful login replaces by a hash where the column has room for one.
 */
#include "HostFixture.h"

#include "kvx/MessageRecorder.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/CriaBanco.h"
#include "vireo/domain/PasswordHash.h"
#include "vireo/domain/Paths.h"
#include "vireo/host/UserAccounts.h"
#include "vireo/test/TestDatabase.h"

#include <gtest/gtest.h>

#include <utility>

using namespace Qt::StringLiterals;
using namespace vireo;
using namespace vireo::host;

namespace {

// A register database with its administrator ADMIN ("segredo") and a second user.
class Users : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // CriaBanco makes the tables and ADMIN, whose login gives level 3 in the first test, so
        // only MARIA has to be added, at level 2.
        db = domain::CriaBanco(vireo::test::newDatabaseParams(dir), u"ADMIN"_s, u"segredo"_s);
        db.executeCommitted(u"INSERT INTO USUARIOS (ID_USUARIO, CS_ACESSO, ID_PASS) VALUES (?, ?, ?)"_s,
                            {u"MARIA"_s, 2, UserAccounts::storedPassword(u"maria1"_s)});
    }
    QString stored(const QString &login)
    {
        return db.scalar(u"SELECT ID_PASS FROM USUARIOS WHERE ID_USUARIO = ?"_s, {login}).toString();
    }

    // Members are destroyed in reverse order, so db goes before dir, from which its parameters
    // were made.
    vireo::test::TempDir dir;
    db::Database db;
    kvx::MessageRecorder messages;
};

} // namespace

TEST_F(Users, LoginGivesTheLevelOrTheReason)
{
    UserAccounts users(db);
    // Filled beforehand because a successful login has to empty the reason, not merely leave it
    // alone.
    QString why = u"left over"_s;
    EXPECT_EQ(users.CheckLogin(u"ADMIN"_s, u"segredo"_s, &why), 3);
    EXPECT_TRUE(why.isEmpty());
    EXPECT_EQ(users.CheckLogin(u"MARIA"_s, u"maria1"_s), 2);

    QStringList reasons;
    // The last login holds quotes and an OR. It is looked up as one plain value and gets the same
    // reason as JOSE, who does not exist either.
    for (const auto &[login, password] : {std::pair{u"MARIA"_s, u"MARIA1"_s}, // compared exactly
                                          std::pair{u"JOSE"_s, u"x"_s}, std::pair{u"x' OR '1'='1"_s, u"x"_s}}) {
        EXPECT_EQ(users.CheckLogin(login, password, &why), 0) << login.toStdString();
        reasons << why;
    }
    EXPECT_EQ(reasons, (QStringList{u"Senha incorreta."_s, u"Usuário não cadastrado."_s, u"Usuário não cadastrado."_s}));
    EXPECT_TRUE(messages.texts().isEmpty()) << "the caller shows the reason";
}

TEST_F(Users, ALevelOfZeroLogsNobodyIn)
{
    db.executeCommitted(u"UPDATE USUARIOS SET CS_ACESSO = 0 WHERE ID_USUARIO = 'MARIA'"_s);
    QString why = u"left over"_s;
    // The password is right, so this 0 is MARIA's stored level and not a refusal. A caller can
    // tell the two apart only by the reason, which stays empty here.
    EXPECT_EQ(UserAccounts(db).CheckLogin(u"MARIA"_s, u"maria1"_s, &why), 0);
    EXPECT_TRUE(why.isEmpty()) << "no reason but the level";
}

TEST_F(Users, PasswordsAreStoredAsHashes)
{
    UserAccounts users(db);
    ASSERT_TRUE(users.ChangePassword(u"MARIA"_s, u"nova"_s));
    const QString value = stored(u"MARIA"_s);
    EXPECT_TRUE(domain::PasswordHash::isHash(value));
    EXPECT_FALSE(value.contains(u"nova"_s));
    // The scrambled form would also pass the check above, so the value is compared with it
    // separately.
    EXPECT_NE(value, domain::VireoLib::Cript(u"MARIA"_s, u"nova"_s));

    EXPECT_EQ(users.CheckLogin(u"MARIA"_s, u"nova"_s), 2);
    EXPECT_EQ(users.CheckLogin(u"MARIA"_s, u"maria1"_s), 0) << "the old password no longer works";

    QString why;
    EXPECT_FALSE(users.ChangePassword(u"JOSE"_s, u"nova"_s, &why));
    EXPECT_EQ(why, u"Usuário não cadastrado."_s);
}

TEST_F(Users, AScrambledPasswordOfAnOlderInstallationIsAcceptedOnceThenHashed)
{
    db.executeCommitted(u"UPDATE USUARIOS SET ID_PASS = ? WHERE ID_USUARIO = 'MARIA'"_s,
                        {domain::VireoLib::Cript(u"MARIA"_s, u"antiga"_s)});
    UserAccounts users(db);
    // The wrong password has to be tried first, while the scrambled value is still stored; the
    // right one replaces it.
    EXPECT_EQ(users.CheckLogin(u"MARIA"_s, u"errada"_s), 0);
    EXPECT_TRUE(UserAccounts::isLegacy(stored(u"MARIA"_s))) << "a refused login changes nothing";

    EXPECT_EQ(users.CheckLogin(u"MARIA"_s, u"antiga"_s), 2);
    const QString now = stored(u"MARIA"_s);
    EXPECT_TRUE(domain::PasswordHash::verify(now, u"antiga"_s));
    EXPECT_EQ(users.CheckLogin(u"MARIA"_s, u"antiga"_s), 2);
    EXPECT_EQ(stored(u"MARIA"_s), now) << "hashed once";
}

TEST_F(Users, AScrambledValueIsComparedOnItsStoredBytes)
{
    // A login whose key byte sends accented letters into the bytes 0x80..0x9F, which
    // Windows-1252 shows as other characters.
    const QString login = u"Z1"_s; // 'Z' - 2 = 88 = 0x58
    const QString password = u"çãoé"_s;
    const QByteArray bytes = QByteArray("\xE7\xE3o\xE9");
    // Each byte is XORed with 0x58: 0xE7 gives 0xBF, and 'o' (0x6F) gives 0x37, which is '7'.
    // Reading the result as Latin-1 keeps every byte as the code point of the same number.
    QByteArray scrambled = bytes;
    for (char &b : scrambled)
        b = char(uchar(b) ^ 0x58);
    const QString storedText = QString::fromLatin1(scrambled); // 0xBF, 0xBB, '7', 0xB1: no 0x80..0x9F here
    EXPECT_TRUE(UserAccounts::matches(login, storedText, password));
    EXPECT_FALSE(UserAccounts::matches(login, storedText, u"cao"_s));
}

TEST(UsersOfAnOlderDatabase, AColumnTooNarrowForAHashKeepsTheOldValue)
{
    // The users' table of an older database, with an 8-character password column.
    vireo::test::TempDir dir;
    // Database::create is used instead of CriaBanco so that the test can declare the narrow table
    // itself.
    db::Database db = db::Database::create(vireo::test::newDatabaseParams(dir));
    db.executeCommitted(u"CREATE TABLE USUARIOS (ID_USUARIO VARCHAR(8) NOT NULL PRIMARY KEY, "
                        "TX_NOME VARCHAR(55), CS_ACESSO INTEGER, ID_PASS VARCHAR(8), TX_EMAIL VARCHAR(60), "
                        "DT_ATUALIZACAO DATE)"_s);
    const QString old = domain::VireoLib::Cript(u"MARIA"_s, u"antiga"_s);
    db.executeCommitted(u"INSERT INTO USUARIOS (ID_USUARIO, CS_ACESSO, ID_PASS) VALUES ('MARIA', 1, ?)"_s, {old});
    kvx::MessageRecorder messages;
    // A hash does not fit in 8 characters. The login must still give the level, leave the
    // scrambled value as it was and show no message, since the user can do nothing about it.
    EXPECT_EQ(UserAccounts(db).CheckLogin(u"MARIA"_s, u"antiga"_s), 1);
    EXPECT_EQ(db.scalar(u"SELECT ID_PASS FROM USUARIOS"_s).toString(), old);
    EXPECT_TRUE(messages.texts().isEmpty());
}

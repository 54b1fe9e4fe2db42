/*
 * Runs the register's schema and library functions against a real server under two accounts: the
 * administrator creates or upgrades the database, and the application's account then works on it.
 * The library calls take no connection, so useAsApplication must register the database they are to
 * use before they run. Both accounts keep their own connection to the same database, which lets
 * the tests compare rights and provoke conflicts. Without a test server the tests are skipped.
 */
#include "vireo/db/FbError.h"
#include "vireo/db/Session.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/CriaBanco.h"
#include "vireo/domain/Funcoes.h"
#include "vireo/domain/PasswordHash.h"
#include "vireo/domain/Schema.h"
#include "vireo/domain/VersaoBanco.h"
#include "vireo/domain/VireoLib.h"
#include "vireo/test/TestDatabase.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;
using namespace vireo;
using namespace vireo::domain;

namespace {

// A register database on the private test server, made by its administrator and dropped
// again at the end; the checks run through the application's ordinary account.
class ServerRegister : public ::testing::Test
{
protected:
    // Prepares only the connection parameters. Each test creates the database itself, because one
    // of them has to start from schema version 1.
    void SetUp() override
    {
        server = vireo::test::TestServer::fromEnvironment();
        if (!server)
            GTEST_SKIP() << "no test server (run the tests through scripts/test.sh)";
        admin = vireo::test::newServerDatabaseParams(*server, vireo::test::uniqueName(u"registro"_s));
        // Same database, different account: only the user and the password are replaced.
        app = admin;
        app.userName = server->appUser;
        app.password = server->appPassword;
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp skipped the test; then there is no database to drop.
        if (!server)
            return;
        // Firebird refuses to drop a database while other connections hold it, so both are closed
        // first. Each is unregistered before it is detached, so that Session does not keep a
        // closed database.
        for (db::Database *d : {&appDb, &adminDb}) {
            if (d->isOpen()) {
                db::Session::unregisterDatabase(*d);
                d->detach();
            }
        }
        db::Database::attach(admin).drop();
    }
    // Leaves d as the only one of the two that is registered. An open database is unregistered
    // even if it never was registered, as happens to adminDb in the first test.
    void useAsApplication(db::Database &d)
    {
        for (db::Database *other : {&appDb, &adminDb})
            if (other->isOpen())
                db::Session::unregisterDatabase(*other);
        db::Session::registerDatabase(d);
    }

    // Empty when the environment names no server; SetUp and TearDown both test it.
    std::optional<vireo::test::TestServer> server;
    db::ConnectionParams admin, app;
    db::Database adminDb, appDb;
};

} // namespace

TEST_F(ServerRegister, TheApplicationAccountWorksOnANewDatabase)
{
    // The account checks need a server: an embedded connection does not check passwords.
    ASSERT_TRUE(admin.isRemote());
    // The name and password given here become a row of USUARIOS, with the password stored as a
    // hash that is verified below.
    adminDb = CriaBanco(admin, u"ADMIN"_s, u"segredo1"_s);
    appDb = db::Database::attach(app);
    useAsApplication(appDb);
    EXPECT_EQ(appDb.scalar(u"SELECT CURRENT_USER FROM RDB$DATABASE"_s).toString(), server->appUser);

    EXPECT_EQ(VireoLib::PegaVersaoBanco(), Schema::VersaoAtual);
    // PREFEITURA has no row yet; the call then gives an empty record instead of raising.
    EXPECT_TRUE(VireoLib::PegaDadosPrefeitura().IdPrefeitura.isEmpty());
    EXPECT_TRUE(PasswordHash::verify(
        appDb.scalar(u"SELECT ID_PASS FROM USUARIOS WHERE ID_USUARIO = 'ADMIN'"_s).toString(), u"segredo1"_s));

    appDb.executeCommitted(u"INSERT INTO PREFEITURA (ID_PREFEITURA, NM_PREFEITURA, CS_SEQ_ALVARA) VALUES (?, ?, 'T')"_s,
                           {u"76543210000188"_s, u"Prefeitura Municipal de São Bento do Ivaí"_s});
    EXPECT_TRUE(VireoLib::PegaDadosPrefeitura().SeqAlvara);

    // The register's rows, with keys from the generators through the triggers.
    db::Transaction t = appDb.startTransaction();
    t.execute(u"INSERT INTO RESPONSAVEL (ID_RESPONSAVEL, CS_TIP_RESP, NM_RESPONSAVEL) VALUES ('12345678901', '3', ?)"_s,
              {u"João da Silva"_s});
    // No ID_OBRA is given: RETURNING hands back the key that the trigger drew, and the rows below
    // need it to refer to this work.
    const int work = t.scalar(u"INSERT INTO OBRA (NM_OBRA, NM_ENDERECO, NU_ENDERECO, COMPL_ENDERECO, DT_ATUALIZACAO) "
                              u"VALUES ('Residência', 'Rua das Flores', '10', 'Casa', ?) RETURNING ID_OBRA"_s,
                              {QDateTime(QDate(2026, 12, 21), QTime(9, 0))})
                         .toInt();
    t.execute(u"INSERT INTO VINCULO (ID_RESPONSAVEL, ID_OBRA, TP_QUALIFIC_KELM) VALUES ('12345678901', ?, '51')"_s,
              {work});
    t.execute(u"INSERT INTO HABITESE (ID_OBRA, ID_HABITESE, CS_TIP_HABITESE) VALUES (?, '1/2026', 'P')"_s, {work});
    t.execute(u"INSERT INTO HABITESE (ID_OBRA, ID_HABITESE, CS_TIP_HABITESE) VALUES (?, '2/2026', 'T')"_s, {work});
    // The checks below read outside this transaction and would not see its rows before the commit.
    t.commit();
    EXPECT_EQ(work, 1);
    // With false the generator is read without being advanced, so it still shows the 1 that the
    // insert used.
    EXPECT_EQ(VireoLib::PegaGenerator(u"SEQUENCIAL_OBRA"_s, false), 1);

    const auto exported = appDb.queryAll(u"SELECT NUMERO_HABITESE, ENDERECO_OBRA FROM V_DADOS_EXPORTACAO"_s);
    // The work has two HABITESE rows but is exported once, with 2/2026. The ASSERT guards the
    // indexing of exported[0].
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(exported[0][0].toString(), u"2/2026"_s);
    // Street, number and complement are joined by "#$".
    EXPECT_EQ(exported[0][1].toString(), u"Rua das Flores#$10#$Casa"_s);
    // The printing view gives a row for each HABITESE: one linked work with two of them makes 2.
    EXPECT_EQ(appDb.scalar(u"SELECT COUNT(*) FROM V_DADOS_IMPRESSAO WHERE IDENTIFICACAO_PROPRIETARIO = ?"_s,
                           {u"12345678901"_s})
                  .toInt(),
              2);

    // Generators: drawn, read and set by the application's account.
    EXPECT_EQ(VireoLib::PegaGenerator(u"GEN_ALVARA"_s, true), 1);
    EXPECT_TRUE(Funcoes::AlteraGenerator(u"GEN_HABITESE"_s, 30));
    // Reading does not advance the generator; a draw would have given 31.
    EXPECT_EQ(Funcoes::PegaGenerator(u"GEN_HABITESE"_s), 30);
    // The maximum comes from the column and not from the generator: the two rows above were
    // numbered 1 and 2, while GEN_HABITESE now stands at 30.
    EXPECT_EQ(VireoLib::PegaMaiorValorCampo(u"HABITESE"_s, u"SEQUENCIAL_HABITESE"_s), 2);
    EXPECT_TRUE(VireoLib::ExisteCampo(u"OBRA"_s, u"NU_PAVIMENTO"_s));
    EXPECT_EQ(appDb.scalar(u"SELECT NM_MUNIC FROM TAB_MUNI WHERE SUBSTR(ID_MUNIC, 1, 5) = '99901'"_s).toString(),
              u"São Bento do Ivaí"_s);

    // This work has a name and nothing linked to it. Two works exist before the clean-up and one
    // after it.
    appDb.executeCommitted(u"INSERT INTO OBRA (NM_OBRA) VALUES ('Abandonada')"_s);
    VireoLib::DeletaObrasVazias(QDate(2026, 12, 21));
    EXPECT_EQ(appDb.scalar(u"SELECT COUNT(*) FROM OBRA"_s).toInt(), 1);

    // A work deleted through the application's account takes its rows with it.
    appDb.executeCommitted(u"DELETE FROM OBRA WHERE ID_OBRA = ?"_s, {work});
    EXPECT_EQ(appDb.scalar(u"SELECT COUNT(*) FROM HABITESE"_s).toInt(), 0);

    // The ordinary account cannot change the schema.
    EXPECT_THROW(appDb.executeCommitted(u"CREATE TABLE INTRUSA (ID INTEGER)"_s), db::FbError);
}

TEST_F(ServerRegister, ErrorCodesThroughTheServer)
{
    adminDb = CriaBanco(admin, u"ADMIN"_s, u"segredo1"_s);
    appDb = db::Database::attach(app);
    useAsApplication(appDb);
    // The first case below repeats this key. The second refers to this person, who exists, and to
    // work 999, which does not, so only the link to the work can fail.
    appDb.executeCommitted(u"INSERT INTO RESPONSAVEL (ID_RESPONSAVEL) VALUES ('12345678901')"_s);
    const struct
    {
        const char *sql;
        std::intptr_t code;
    } cases[] = {
        {"INSERT INTO RESPONSAVEL (ID_RESPONSAVEL) VALUES ('12345678901')", db::gds::UniqueKeyViolation},
        {"INSERT INTO VINCULO (ID_RESPONSAVEL, ID_OBRA) VALUES ('12345678901', 999)", db::gds::ForeignKey},
        {"SELECT * FROM OBRAS", db::gds::TableUnknown},
    };
    for (const auto &c : cases) {
        try {
            appDb.executeCommitted(QString::fromUtf8(c.sql));
            // Reached only if the statement raised nothing. ADD_FAILURE lets the remaining cases
            // run, where FAIL would leave the test.
            ADD_FAILURE() << c.sql;
        } catch (const db::FbError &e) {
            EXPECT_TRUE(e.hasCode(c.code)) << c.sql << ": " << e.message().toStdString();
        }
    }
    // Two connections change the same row, and the first has not committed. The second update must
    // raise at once: if it waited for the first, the test would hang, as both run in this thread.
    // Either code counts as the conflict. Both transactions end with the test body, before
    // TearDown detaches their databases.
    db::Transaction mine = appDb.startTransaction();
    db::Transaction theirs = adminDb.startTransaction();
    mine.execute(u"UPDATE RESPONSAVEL SET NM_RESPONSAVEL = 'a'"_s);
    try {
        theirs.execute(u"UPDATE RESPONSAVEL SET NM_RESPONSAVEL = 'b'"_s);
        FAIL() << "no conflict";
    } catch (const db::FbError &e) {
        EXPECT_TRUE(e.hasCode(db::gds::Deadlock) || e.hasCode(db::gds::UpdateConflict)) << e.message().toStdString();
    }
}

TEST_F(ServerRegister, AnOldDatabaseIsBroughtForwardByTheAdministrator)
{
    adminDb = db::Database::create(admin);
    Schema::cria(adminDb, 1);
    // The upgrade works on the registered database and changes the schema, so the administrator's
    // connection is registered for this part.
    useAsApplication(adminDb);
    // A version is recorded only after its step succeeded; the ASSERT stops at the first failure.
    // The steps go one at a time from 2 up to VersaoAtual.
    for (int v = 2; v <= Schema::VersaoAtual; ++v) {
        ASSERT_TRUE(VireoLib::AtualizaParaVersao(v));
        VireoLib::AtualizaVersaoBanco(v);
    }
    appDb = db::Database::attach(app);
    useAsApplication(appDb);
    // A literal 9, so this line has to change whenever VersaoAtual does.
    EXPECT_EQ(VireoLib::PegaVersaoBanco(), 9);
    EXPECT_TRUE(VireoLib::ExisteCampo(u"V_DADOS_EXPORTACAO"_s, u"DDD_TEL_OBRA"_s));
    // The count is 0 because no rows were added; the point is that the ordinary account may read
    // the view after the upgrade.
    EXPECT_EQ(appDb.scalar(u"SELECT COUNT(*) FROM V_DADOS_IMPRESSAO"_s).toInt(), 0);
    // The draw gives 2, so the upgrade left this generator at 1.
    EXPECT_EQ(VireoLib::PegaGenerator(u"GEN_SELECT"_s, true), 2);
}

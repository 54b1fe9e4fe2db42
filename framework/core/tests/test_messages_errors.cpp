/*
 * Puts real engine failures and hand-made status vectors through the error translation and
 * compares the exact Portuguese texts. The fixture builds a small database with constraints to
 * break, and engineError turns the raised exception into a value, so one error can be checked
 * several ways. The tests follow an engine error in stages: status codes to a BDE number with
 * BdeErrorCode, number to text with BdeErrorText, and the final text with TrataErrosBDE, which
 * falls back on the engine's message. ErrorText is tested on top of these, with errors from other
 * layers as well.
 */
#include "kvx/ErrorText.h"
#include "kvx/KvxError.h"
#include "kvx/TrataErrosBDE.h"

#include "vireo/db/Abort.h"
#include "vireo/db/DataSetError.h"
#include "vireo/db/Database.h"
#include "vireo/db/FbError.h"
#include "vireo/db/Transaction.h"
#include "vireo/os/IniError.h"
#include "vireo/test/TestDatabase.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace vireo::db;
using kvx::BdeErrorCode;
using kvx::BdeErrorText;
using kvx::TrataErrosBDE;

namespace {

const QString kKeyViolation = u"Registro já Existente.\nCampo chave duplicado."_s;
// Goes before the engine's own message when the error has no text in the table.
const QString kDefaultPrefix = u"Erro de acesso na Tabela. -> "_s;

// The engine error that fn raises.
FbError engineError(const std::function<void()> &fn)
{
    // Only FbError is caught; another exception type leaves the function and fails the test. The
    // error is returned as a copy, since the caught object ends with the handler.
    try {
        fn();
    } catch (const FbError &e) {
        return e;
    }
    // FAIL() works only in a function returning void, so the failure is recorded here and an error
    // without codes goes back to the caller, whose checks still run.
    ADD_FAILURE() << "no engine error";
    return FbError({}, 0, QString());
}

class TrataErrosBDETest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        params = vireo::test::newDatabaseParams(dir);
        db = Database::create(params);
        // Each constraint is there to be broken: ID_OBRA and NM_OBRA by duplicates, NM_OBRA also
        // by length, VL_AREA by range.
        db.executeCommitted(u"CREATE TABLE OBRA (ID_OBRA INTEGER NOT NULL PRIMARY KEY, NM_OBRA VARCHAR(10), "
                            "VL_AREA NUMERIC(4,2))"_s);
        db.executeCommitted(u"CREATE UNIQUE INDEX IX_NM_OBRA ON OBRA (NM_OBRA)"_s);
        db.executeCommitted(u"CREATE TABLE HABITESE (ID_HABITESE INTEGER NOT NULL PRIMARY KEY, "
                            "ID_OBRA INTEGER REFERENCES OBRA (ID_OBRA))"_s);
        // The OBRA row goes in first, because the foreign key would refuse a HABITESE row that
        // refers to a missing one.
        db.executeCommitted(u"INSERT INTO OBRA (ID_OBRA, NM_OBRA) VALUES (1, 'Escola')"_s);
        db.executeCommitted(u"INSERT INTO HABITESE (ID_HABITESE, ID_OBRA) VALUES (1, 1)"_s);
    }

    FbError failing(const QString &sql)
    {
        return engineError([&] { db.executeCommitted(sql); });
    }

    // Members are destroyed in reverse order, so db ends before the directory it was created from.
    // Keep dir declared first.
    vireo::test::TempDir dir;
    ConnectionParams params;
    Database db;
};

} // namespace

TEST_F(TrataErrosBDETest, DuplicateKeyGivesTheKeyViolationText)
{
    // Only the primary key clashes here: id 1 is taken and 'Posto' is new. The unique index case
    // below is the reverse, with the new id 2 and the taken name 'Escola'.
    const FbError primary = failing(u"INSERT INTO OBRA (ID_OBRA, NM_OBRA) VALUES (1, 'Posto')"_s);
    EXPECT_EQ(TrataErrosBDE(primary), kKeyViolation);
    EXPECT_EQ(TrataErrosBDE(primary, u"Tabela OBRA"_s), kKeyViolation + u"\rTabela OBRA"_s);

    const FbError uniqueIndex = failing(u"INSERT INTO OBRA (ID_OBRA, NM_OBRA) VALUES (2, 'Escola')"_s);
    EXPECT_EQ(TrataErrosBDE(uniqueIndex), kKeyViolation);
}

TEST_F(TrataErrosBDETest, ForeignKeyErrorsHaveNoTextOfTheirOwn)
{
    // The two master/detail codes are not in the table: the engine's message is shown.
    const FbError noMaster = failing(u"INSERT INTO HABITESE (ID_HABITESE, ID_OBRA) VALUES (2, 99)"_s);
    // Having a BDE number does not mean having a text: 9733 is found, but BdeErrorText gives
    // nothing for it, so the default prefix and the engine's message appear.
    EXPECT_EQ(BdeErrorCode(noMaster.gdsCodes()), 9733);
    EXPECT_EQ(TrataErrosBDE(noMaster), kDefaultPrefix + noMaster.message());
    EXPECT_TRUE(noMaster.message().startsWith(u"violation of FOREIGN KEY"_s)) << noMaster.message().toStdString();

    // The HABITESE row from SetUp still refers to OBRA 1, and that blocks the delete.
    const FbError hasDetails = failing(u"DELETE FROM OBRA WHERE ID_OBRA = 1"_s);
    EXPECT_EQ(BdeErrorCode(hasDetails.gdsCodes()), 9734);
    EXPECT_EQ(TrataErrosBDE(hasDetails, u"x"_s), kDefaultPrefix + hasDetails.message() + u"\rx"_s);
}

TEST_F(TrataErrosBDETest, EngineErrorsWithATextOfTheirOwn)
{
    // The second statement overflows because Firebird keeps NUMERIC(4,2) as a 16-bit integer
    // scaled by 100: 12345 would need 1234500, and the limit is 32767.
    struct Case
    {
        QString sql;
        QString text;
    } cases[] = {
        {u"SELECT * FROM NAO_EXISTE"_s, u"Tabela não existe ou não foi encontrada no banco de dados."_s},
        {u"INSERT INTO OBRA (ID_OBRA, VL_AREA) VALUES (3, 12345)"_s, u"O número está fora dos limites aceitáveis."_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TrataErrosBDE(failing(c.sql)), c.text) << c.sql.toStdString();
}

TEST_F(TrataErrosBDETest, StringTruncationIsNotANumberOutOfRange)
{
    // Both arrive as "arithmetic exception, numeric overflow, or string truncation" first.
    const FbError e = failing(u"INSERT INTO OBRA (ID_OBRA, NM_OBRA) VALUES (3, 'Nome comprido demais')"_s);
    // The name has 20 characters for a VARCHAR(10). The text for numbers out of range would
    // mislead the user here, so the engine's message is kept.
    EXPECT_EQ(TrataErrosBDE(e), kDefaultPrefix + e.message());
}

TEST_F(TrataErrosBDETest, ConcurrentUpdateOfTheSameRow)
{
    Database other = Database::attach(params);
    Transaction mine = db.startTransaction();
    Transaction theirs = other.startTransaction();
    mine.execute(u"UPDATE OBRA SET NM_OBRA = 'A' WHERE ID_OBRA = 1"_s);
    // Both transactions run on this one thread, and mine is still open. The second update has to
    // fail by itself: if it waited for mine to end, the test would never return.
    const FbError e = engineError([&] { theirs.execute(u"UPDATE OBRA SET NM_OBRA = 'B' WHERE ID_OBRA = 1"_s); });
    EXPECT_EQ(TrataErrosBDE(e), u"A edição não pode ser concretizada porque outro usuário alterou o registro."_s);
}

TEST_F(TrataErrosBDETest, DatabaseFiles)
{
    db.detach();
    const QString junk = dir.file(u"junk.fdb"_s);
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file needs some length: a file that is too short is reported with other codes and maps
    // to 9221, the text for a file that cannot be accessed, instead of 8961.
    f.write(QByteArray(16384, 'x'));
    f.close();

    ConnectionParams p = params;
    p.serverName = junk;
    EXPECT_EQ(TrataErrosBDE(engineError([&] { Database::attach(p); })),
              u"Cabeçalho da tabela/índice '%1' está corrompido."_s.arg(junk));

    p.serverName = dir.file(u"nao-existe.fdb"_s);
    EXPECT_EQ(TrataErrosBDE(engineError([&] { Database::attach(p); })), u"Não é possível acessar o arquivo."_s);
}

TEST_F(TrataErrosBDETest, ErrorTextTranslatesOnlyTheEngine)
{
    const FbError engine = failing(u"INSERT INTO OBRA (ID_OBRA, NM_OBRA) VALUES (1, 'Posto')"_s);
    // One entry for each kind of exception that ErrorText is expected to handle. Only the engine
    // error is replaced by a table text; the others keep their own message, and the context
    // follows after a carriage return.
    struct Case
    {
        const char *what;
        std::function<void()> raise;
        QString text;
    } cases[] = {
        {"engine", [&] { throw engine; }, kKeyViolation + u"\rTabela OBRA"_s},
        {"data set", [] { throw DataSetError(u"Campo NM_OBRA é obrigatório."_s); }, u"Campo NM_OBRA é obrigatório.\rTabela OBRA"_s},
        {"data layer", [] { throw DbUsageError(u"Comando fechado"_s); }, u"Comando fechado\rTabela OBRA"_s},
        {"framework", [] { throw kvx::EKvxError(u"Módulo não encontrado"_s); }, u"Módulo não encontrado\rTabela OBRA"_s},
        {"settings", [] { throw vireo::os::IniError(u"Vireo.INI"_s, u"Não é possível gravar Vireo.INI"_s); },
         u"Não é possível gravar Vireo.INI\rTabela OBRA"_s},
        {"other", [] { throw std::runtime_error("disco cheio"); }, u"disco cheio\rTabela OBRA"_s},
        {"silent abort", [] { abortSilently(); }, QString()},
    };
    for (const Case &c : cases) {
        try {
            // The silent abort is also caught below as a std::exception, and it must give an empty
            // text even when a context is passed.
            c.raise();
            ADD_FAILURE() << c.what << ": nothing raised";
        } catch (const std::exception &e) {
            EXPECT_EQ(kvx::ErrorText(e, u"Tabela OBRA"_s), c.text) << c.what;
            // Without a context, the same text without its last line.
            EXPECT_EQ(kvx::ErrorText(e), c.text.section(u'\r', 0, 0)) << c.what;
        }
    }
}

TEST(TrataErrosBDE, AnErrorOutsideTheEngineIgnoresTheExtraText)
{
    // Unlike ErrorText, which shows what() of a runtime_error, this function gives one fixed
    // sentence for errors from outside the engine and drops the extra text too.
    EXPECT_EQ(TrataErrosBDE(std::runtime_error("disk full"), u"Tabela OBRA"_s), u"Falha na atualização da tabela."_s);
    EXPECT_EQ(TrataErrosBDE(DbUsageError(u"statement closed"_s)), u"Falha na atualização da tabela."_s);
}

TEST(TrataErrosBDE, UnknownCodeGivesTheEngineMessage)
{
    // Built by hand, so no database is needed. The code is the "wrong login" one of the vector
    // test below, which maps to 0.
    const FbError e({335544472}, -902, u"Your user name and password are not defined."_s);
    EXPECT_EQ(TrataErrosBDE(e), u"Erro de acesso na Tabela. -> Your user name and password are not defined."_s);
    EXPECT_EQ(TrataErrosBDE(e, u"X"_s), u"Erro de acesso na Tabela. -> Your user name and password are not defined.\rX"_s);
}

TEST(BdeErrorCode, FirebirdStatusVectors)
{
    // Vectors as the engine reports them.
    struct Case
    {
        const char *what;
        // The first code alone often does not decide. 335544466 stands for both foreign key errors
        // until 335544838 or 335544839 follows, and 335544321 gives 9985 with 335544916 but 0 with
        // 335544914. A result of 0 means that no BDE number fits, as for the empty vector.
        std::vector<std::intptr_t> codes;
        int expected;
    } cases[] = {
        {"primary key", {335544665, 335545072}, 9729},
        {"unique index", {335544349, 335545072}, 9729},
        {"no master", {335544466, 335544838, 335545072}, 9733},
        {"details present", {335544466, 335544839, 335545072}, 9734},
        {"foreign key alone", {335544466}, 9734},
        {"table unknown", {335544569, 335544436, 335544580, 335544382, 336397208}, 11010},
        {"column unknown", {335544569, 335544436, 335544578, 335544382, 336397208}, 0},
        {"row update conflict", {335544336, 335544451, 335544878}, 10259},
        {"deadlock alone", {335544336}, 10255},
        {"lock conflict", {335544345}, 10241},
        {"object in use", {335544345, 335544351, 335544453}, 10243},
        {"lock time-out", {335544510}, 10249},
        {"numeric overflow", {335544321, 335544916}, 9985},
        {"string truncation", {335544321, 335544914, 335545033}, 0},
        {"open missing file", {335544344, 335544734}, 9221},
        {"short file", {335544344, 335544382}, 9221},
        {"read a directory", {335544344, 335544736}, 9217},
        {"held by another process", {335544344, 335545107}, 10245},
        {"not a database", {335544323}, 8961},
        {"server down", {335544721, 335544722}, 11275},
        {"connection lost", {335544726}, 11275},
        {"connection shut down", {335544856}, 11275},
        {"too many users", {335544744}, 11266},
        {"out of memory", {335544430}, 9473},
        {"wrong login", {335544472}, 0},
        {"empty", {}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BdeErrorCode(c.codes), c.expected) << c.what;
}

TEST(BdeErrorText, TextsThatTakeAPartOfTheMessage)
{
    // The word "open" is also in quotes and comes first, so the file name cannot be taken as
    // simply the first quoted part.
    const QString io = u"I/O error during \"open\" operation for file \"/srv/vireo/Data/Vireo.gdb\"\n"
                       "-Error while trying to open file\n-No such file or directory"_s;
    EXPECT_EQ(BdeErrorText(8961, io), u"Cabeçalho da tabela/índice '/srv/vireo/Data/Vireo.gdb' está corrompido."_s);
    // The directory is the path up to its last separator, here without /Vireo.gdb. The Windows
    // path further down needs the same cut at a backslash.
    EXPECT_EQ(BdeErrorText(10018, io), u"Diretório Inválido.\n'/srv/vireo/Data'"_s);
    EXPECT_EQ(BdeErrorText(11011, io), u"Diretório '/srv/vireo/Data'\rnão existe ou não foi encontrado."_s);
    EXPECT_EQ(BdeErrorText(11011, u"I/O error for file \"C:\\Vireo\\Data\\Vireo.gdb\""_s),
              u"Diretório 'C:\\Vireo\\Data'\rnão existe ou não foi encontrado."_s);
}

TEST(BdeErrorText, TableTexts)
{
    EXPECT_EQ(BdeErrorText(9729, {}), kKeyViolation);
    EXPECT_EQ(BdeErrorText(10254, {}), u"Há um conflito de bloqueio de registro nesta  sessão."_s);
    EXPECT_EQ(BdeErrorText(11273, {}), u"O SHARE não foi carregado. Ele é necessário para compartilhar os arquivos locais."_s);
    EXPECT_EQ(BdeErrorText(11276, {}), u"A comunicação com o servidor IDAPi foi perdida."_s);
    // No text is std::nullopt, not an empty string; this is what separates "use the engine's
    // message" from a real table entry.
    EXPECT_EQ(BdeErrorText(9733, {}), std::nullopt);
    EXPECT_EQ(BdeErrorText(0, {}), std::nullopt);
}

/*
 * Takes a Firebird database from version 1 up to the current schema one step at a time and checks
 * what each stage leaves behind, then does the same for the daily clean-up of incomplete works.
 * The upgrade fixture rebuilds the database as version 1, the tests climb to the version they
 * need, and then run a further step by hand or compare the result with a newly created database.
 * Running a step and recording its number are separate calls, which upgradeTo makes in turn. The
 * free helpers read the catalogue, mostly into sets of strings, so that two databases compare
 * without regard to order.
 */
#include "DomainFixture.h"

#include "vireo/db/FbError.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/Estatisticas.h"
#include "vireo/domain/Schema.h"
#include "vireo/domain/VersaoBanco.h"
#include "vireo/domain/VireoLib.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

using namespace Qt::StringLiterals;
using namespace vireo;
using namespace vireo::domain;
using vireo::domain::test::RegisterDatabase;

namespace {

// Prepares the SELECT without executing it and takes name, type and size from the statement's
// column list, so an empty relation serves as well. The relation name is joined into the SQL
// because a parameter cannot stand for a table. Being a set, the result does not show a difference
// in column order.
QSet<QString> columnsOf(db::Database &db, const QString &relation)
{
    db::Transaction t = db.startTransaction();
    db::Statement s = db.prepare(t, u"SELECT * FROM "_s + relation);
    QSet<QString> r;
    for (const db::ColumnInfo &c : s.columns())
        r.insert(u"%1 %2 %3"_s.arg(c.name, db::columnTypeName(c.type)).arg(c.size));
    return r;
}

// The column must be given in upper case, the form in which the catalogue keeps unquoted names. A
// column without a description gives an empty string.
QString description(db::Database &db, const QString &column)
{
    return db
        .scalar(u"SELECT RDB$DESCRIPTION FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'V_DADOS_IMPRESSAO' "
                u"AND RDB$FIELD_NAME = ?"_s,
                {column})
        .toString();
}

bool hasConstraint(db::Database &db, const QString &name)
{
    return db.scalar(u"SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = ?"_s, {name}).toInt()
           > 0;
}

// Leaves out the system's indexes and those named RDB$..., which Firebird makes up for unnamed
// keys: their numbers depend on the order of creation and could differ between two equal schemas.
// TRIM removes the padding of the catalogue's fixed-width names.
QSet<QString> indexNames(db::Database &db)
{
    QSet<QString> r;
    for (const db::Row &row : db.queryAll(u"SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
                                          u"WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$INDEX_NAME NOT STARTING WITH 'RDB$'"_s))
        r.insert(row[0].toString());
    return r;
}

// Each view column's type and declared length, as the catalogue keeps them.
QSet<QString> viewColumnWidths(db::Database &db)
{
    QSet<QString> r;
    // A view column has its type in RDB$FIELDS, reached through RDB$FIELD_SOURCE. The character
    // length is null for columns that hold no text, and -1 takes its place so that the row still
    // gives a comparable string.
    for (const db::Row &row :
         db.queryAll(u"SELECT TRIM(R.RDB$RELATION_NAME) || '.' || TRIM(R.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
                     u"COALESCE(F.RDB$CHARACTER_LENGTH, -1), F.RDB$FIELD_LENGTH FROM RDB$RELATION_FIELDS R "
                     u"JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                     u"WHERE R.RDB$RELATION_NAME STARTING WITH 'V_DADOS_'"_s))
        r.insert(u"%1 %2 %3 %4"_s.arg(row[0].toString()).arg(row[1].toInt()).arg(row[2].toInt()).arg(row[3].toInt()));
    return r;
}

} // namespace

// Fixture for the upgrade tests. The base class sets up its database first, and only then is it
// taken back to version 1.
class VersaoBancoTest : public RegisterDatabase
{
protected:
    void SetUp() override
    {
        RegisterDatabase::SetUp();
        recreateAsVersion1();
    }
    // Starts after the stored version, so upgradeTo(8) followed by upgradeTo(9) runs step 9 alone,
    // and a call for a version already reached does nothing. The number is stored after each step,
    // which keeps it at the last step that succeeded. ASSERT_TRUE leaves only this helper: the
    // calling test carries on after a failure here.
    void upgradeTo(int version)
    {
        for (int v = VireoLib::PegaVersaoBanco() + 1; v <= version; ++v) {
            ASSERT_TRUE(VireoLib::AtualizaParaVersao(v)) << v;
            VireoLib::AtualizaVersaoBanco(v);
        }
    }
    // Returns the first column of the first row as a number, so it also serves to read a single
    // ID.
    int count(const QString &sql) { return db.scalar(sql).toInt(); }
};

// Checks the starting point itself. If the fixture left one of these items in place, the later
// tests could pass without any step having added it.
TEST_F(VersaoBancoTest, TheVersion1BaseLacksWhatTheStepsBring)
{
    EXPECT_EQ(VireoLib::PegaVersaoBanco(), 1);
    // Only the first entry spells out std::pair: the element type is deduced from it, and the
    // other braces convert to it.
    for (const auto &[table, column] : {std::pair{u"OBRA"_s, u"NU_PAVIMENTO"_s}, {u"OBRA"_s, u"NU_UNIDADE"_s},
                                        {u"OBRA"_s, u"NU_DDD_TEL"_s}, {u"OBRA"_s, u"NU_DDD_FAX"_s},
                                        {u"RESPONSAVEL"_s, u"NU_DDD_TEL"_s}, {u"RESPONSAVEL"_s, u"NU_DDD_FAX"_s},
                                        {u"V_DADOS_EXPORTACAO"_s, u"DDD_TEL_OBRA"_s}})
        EXPECT_FALSE(VireoLib::ExisteCampo(table, column)) << table.toStdString() << "." << column.toStdString();
    EXPECT_FALSE(VireoLib::ExisteGenerator(u"GEN_SELECT"_s));
    EXPECT_FALSE(hasConstraint(db, u"PK_PREFEITURA"_s));
    EXPECT_TRUE(description(db, u"NOME_OBRA"_s).isEmpty());
}

TEST_F(VersaoBancoTest, StepsInOrderBringVersion1ToTheCurrentSchema)
{
    upgradeTo(Schema::VersaoAtual);
    // The 9 is written out, so raising Schema::VersaoAtual makes this line fail until it is
    // brought into line.
    EXPECT_EQ(VireoLib::PegaVersaoBanco(), 9);

    // Declared ahead of the database, so it is destroyed after it and outlives the connection to
    // the file inside it.
    vireo::test::TempDir otherDir;
    db::Database fresh = db::Database::create(vireo::test::newDatabaseParams(otherDir));
    Schema::cria(fresh);
    for (const QString &relation : Schema::tabelas() + QStringList{u"V_DADOS_EXPORTACAO"_s, u"V_DADOS_IMPRESSAO"_s})
        EXPECT_EQ(columnsOf(db, relation), columnsOf(fresh, relation)) << relation.toStdString();
    // Compares the lengths declared in the catalogue, in addition to the sizes that a prepared
    // statement reports.
    EXPECT_EQ(viewColumnWidths(db), viewColumnWidths(fresh));
    for (const ViewColumn &c : Schema::colunasImpressao())
        EXPECT_EQ(description(db, c.name), c.description) << c.name.toStdString();
    EXPECT_TRUE(hasConstraint(db, u"PK_PREFEITURA"_s));
    // The same named indexes as a new database, the unique permit and certificate numbers included.
    EXPECT_EQ(indexNames(db), indexNames(fresh));
    // Named on its own, since the comparison above would also hold if both databases lacked this
    // index.
    EXPECT_TRUE(indexNames(db).contains(u"UNQ_OBRA_ID_ALVARA"_s));
    EXPECT_EQ(VireoLib::PegaGenerator(u"GEN_SELECT"_s, false), 1);
    // The catalogue keeps a row for each privilege on each relation, and 8 is the total over the
    // views. Dropping a view loses its grants, so a step that recreates one has to grant them
    // again.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = 'VIREO' "
                    u"AND RDB$RELATION_NAME STARTING WITH 'V_DADOS_'"_s),
              8);
}

TEST_F(VersaoBancoTest, StepsRunAgainWithoutAddingTwice)
{
    upgradeTo(Schema::VersaoAtual);
    // Spoils one description beforehand, so that finding the right text at the end proves that the
    // second run wrote it.
    db.executeCommitted(u"COMMENT ON COLUMN V_DADOS_IMPRESSAO.NOME_OBRA IS 'alterada'"_s);
    // Calls the steps directly: the stored version is already the current one, so upgradeTo would
    // have nothing to run.
    for (int v = 2; v <= Schema::VersaoAtual; ++v)
        EXPECT_TRUE(VireoLib::AtualizaParaVersao(v)) << v;
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_HABITESE_DT_HABITESE'"_s), 1);
    for (const char *column : {"NU_PAVIMENTO", "NU_UNIDADE", "NU_DDD_TEL", "NU_DDD_FAX"}) {
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'OBRA' "
                        u"AND RDB$FIELD_NAME = '%1'"_s.arg(QLatin1String(column))),
                  1)
            << column;
    }
    // The second run still recreates the views and rewrites every description.
    EXPECT_EQ(description(db, u"NOME_OBRA"_s), u"Nome da obra"_s);
    EXPECT_TRUE(VireoLib::ExisteView(u"V_DADOS_EXPORTACAO"_s));
}

TEST_F(VersaoBancoTest, Step4ResetsGenSelectAndRemovesIncompleteWorks)
{
    // Inserted without DT_ATUALIZACAO. A null there marks a work as incomplete, and step 4 is
    // expected to delete such rows while keeping the one from addWorkWithOwner.
    insert(u"OBRA"_s, {{u"NM_OBRA"_s, u"Nunca salva"_s}});
    const int saved = addWorkWithOwner(u"12345678901"_s);
    upgradeTo(4);
    EXPECT_EQ(VireoLib::PegaGenerator(u"GEN_SELECT"_s, false), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM OBRA"_s), 1);
    EXPECT_EQ(count(u"SELECT ID_OBRA FROM OBRA"_s), saved);

    // The generator exists by now, so this second run shows that step 4 sets it back from 77 to 1
    // rather than merely creating it when absent.
    VireoLib::AlteraGenerator(u"GEN_SELECT"_s, 77);
    EXPECT_TRUE(VireoLib::AtualizaParaVersao4());
    EXPECT_EQ(VireoLib::PegaGenerator(u"GEN_SELECT"_s, false), 1);
}

TEST_F(VersaoBancoTest, Step6KeepsOnlyCityHallsWithoutDuplicates)
{
    // Stops before step 6, while PREFEITURA has no primary key yet and still accepts the repeated
    // rows below.
    upgradeTo(5);
    for (const char *cnpj : {"11111111000111", "11111111000111", "22222222000122"})
        insert(u"PREFEITURA"_s, {{u"ID_PREFEITURA"_s, QString::fromLatin1(cnpj)}});
    addWorkWithOwner(u"12345678901"_s);
    insert(u"RESPONSAVEL"_s, {{u"ID_RESPONSAVEL"_s, u"98765432100"_s}}); // no link
    insert(u"OBRA"_s, {{u"NM_OBRA"_s, u"Nunca salva"_s}});

    EXPECT_TRUE(VireoLib::AtualizaParaVersao6());
    const auto rows = db.queryAll(u"SELECT ID_PREFEITURA FROM PREFEITURA"_s);
    // Both rows of the repeated number are gone, not just the surplus one: of three rows, only
    // 22222222000122 is left.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toString(), u"22222222000122"_s);
    EXPECT_TRUE(hasConstraint(db, u"PK_PREFEITURA"_s));
    // The owner linked to the saved work stays, and the one inserted without a link is removed.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM RESPONSAVEL"_s), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM OBRA WHERE DT_ATUALIZACAO IS NULL"_s), 0);
    EXPECT_THROW(insert(u"PREFEITURA"_s, {{u"ID_PREFEITURA"_s, u"22222222000122"_s}}), db::FbError);
    // A further run must succeed although the primary key is already there.
    EXPECT_TRUE(VireoLib::AtualizaParaVersao6());
}

TEST_F(VersaoBancoTest, Step9MakesAFullWidthAddressReadableThroughTheViews)
{
    upgradeTo(8);
    // Joined with two "#$" separators, the address takes 55 + 2 + 10 + 2 + 10 = 79 characters.
    const QString rua = QString(55, u'R'), numero = u"1234567890"_s, complemento = u"APTO 12345"_s;
    addWorkWithOwner(u"12345678909"_s,
                     {{u"NM_ENDERECO"_s, rua}, {u"NU_ENDERECO"_s, numero}, {u"COMPL_ENDERECO"_s, complemento}});
    // Until now the view declared the joined address narrower than this one.
    EXPECT_THROW(db.queryAll(u"SELECT * FROM V_DADOS_EXPORTACAO"_s), db::FbError);

    // The stored version is 8, so only step 9 runs. The row itself is untouched: the same address
    // can now be read through the view.
    upgradeTo(9);
    EXPECT_EQ(db.queryAll(u"SELECT * FROM V_DADOS_EXPORTACAO"_s).size(), 1u);
    EXPECT_EQ(db.scalar(u"SELECT ENDERECO_OBRA FROM V_DADOS_EXPORTACAO"_s).toString(),
              rua + u"#$"_s + numero + u"#$"_s + complemento);
}

TEST_F(VersaoBancoTest, Step8NamesRepeatedCertificateNumbersInsteadOfIndexingThem)
{
    upgradeTo(7);
    const int obra = insert(u"OBRA"_s, {{u"NM_OBRA"_s, u"Com habite-se"_s}}, u"ID_OBRA"_s).toInt();
    // One number twice, one number once and two empty ones. Only 5/2007 may appear in the message,
    // as empty numbers do not count as repeated.
    for (const char *numero : {"5/2007", "5/2007", "6/2007", "", ""})
        insert(u"HABITESE"_s, {{u"ID_OBRA"_s, obra}, {u"ID_HABITESE"_s, QString::fromLatin1(numero)}});
    // Written as try and catch because the message is compared too. An exception of another type
    // is not caught here and fails the test.
    try {
        VireoLib::AtualizaParaVersao8();
        ADD_FAILURE() << "no error for a repeated number";
    } catch (const db::DbUsageError &e) {
        EXPECT_EQ(e.message(), u"Há números de Habite-se repetidos: 5/2007 (2 vezes). Corrija-os antes de atualizar o "
                               u"banco de dados para a versão 8."_s);
    }
    // The refused step must not leave the index behind.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UNQ_HABITESE_ID_HABITESE'"_s), 0);

    // Renumbers the later of the two rows, leaving 5/2007, 6/2007, 7/2007 and the two empty ones,
    // so the step can now add its index.
    db.executeCommitted(u"UPDATE HABITESE SET ID_HABITESE = '7/2007' WHERE SEQUENCIAL_HABITESE = "
                        u"(SELECT MAX(SEQUENCIAL_HABITESE) FROM HABITESE WHERE ID_HABITESE = '5/2007')"_s);
    EXPECT_TRUE(VireoLib::AtualizaParaVersao8());
    EXPECT_TRUE(VireoLib::AtualizaParaVersao8()); // again: nothing to do
    // Empty numbers stay free; a taken one is refused.
    insert(u"HABITESE"_s, {{u"ID_OBRA"_s, obra}, {u"ID_HABITESE"_s, u""_s}});
    EXPECT_THROW(insert(u"HABITESE"_s, {{u"ID_OBRA"_s, obra}, {u"ID_HABITESE"_s, u"6/2007"_s}}), db::FbError);
}

TEST_F(VersaoBancoTest, Step8GivesAnUpgradedDatabaseUniquePermitNumbers)
{
    upgradeTo(7);
    // The works get a DT_ATUALIZACAO, so they count as complete.
    const QDateTime saved(QDate(2007, 3, 5), QTime(10, 0));
    for (const char *numero : {"3/2007", "3/2007", "4/2007", "", ""})
        insert(u"OBRA"_s, {{u"ID_ALVARA"_s, QString::fromLatin1(numero)}, {u"DT_ATUALIZACAO"_s, saved}});
    try {
        VireoLib::AtualizaParaVersao8();
        ADD_FAILURE() << "no error for a repeated number";
    } catch (const db::DbUsageError &e) {
        EXPECT_EQ(e.message(), u"Há números de Alvará repetidos: 3/2007 (2 vezes). Corrija-os antes de atualizar o "
                               u"banco de dados para a versão 8."_s);
    }
    // Neither index was added: the step is all or nothing.
    EXPECT_FALSE(indexNames(db).contains(u"UNQ_HABITESE_ID_HABITESE"_s));

    // Gives the later of the two works a number of its own. The permits are then 3/2007, 5/2007,
    // 4/2007 and two empty ones, which the unique index accepts.
    db.executeCommitted(u"UPDATE OBRA SET ID_ALVARA = '5/2007' WHERE ID_OBRA = "
                        u"(SELECT MAX(ID_OBRA) FROM OBRA WHERE ID_ALVARA = '3/2007')"_s);
    EXPECT_TRUE(VireoLib::AtualizaParaVersao8());
    EXPECT_TRUE(indexNames(db).contains(u"UNQ_OBRA_ID_ALVARA"_s));
    EXPECT_THROW(insert(u"OBRA"_s, {{u"ID_ALVARA"_s, u"4/2007"_s}, {u"DT_ATUALIZACAO"_s, saved}}), db::FbError);
}

TEST_F(VersaoBancoTest, Step6AddsNoKeyToACityHallTableWithAnIndex)
{
    upgradeTo(5);
    // An ordinary index on another column is enough for step 6 to leave out the primary key, and
    // the step still reports success.
    db.executeCommitted(u"CREATE INDEX IDX_PREFEITURA_NOME ON PREFEITURA (NM_PREFEITURA)"_s);
    EXPECT_TRUE(VireoLib::AtualizaParaVersao6());
    EXPECT_FALSE(hasConstraint(db, u"PK_PREFEITURA"_s));
}

TEST_F(VersaoBancoTest, AFailingStepLeavesTheDatabaseAsItWas)
{
    upgradeTo(4);
    // A column the views need is missing, so step 5 fails after it added its columns.
    db.executeCommitted(u"DROP VIEW V_DADOS_EXPORTACAO"_s);
    db.executeCommitted(u"DROP VIEW V_DADOS_IMPRESSAO"_s);
    // The views had to go first, because Firebird refuses to drop a column that a view depends on.
    db.executeCommitted(u"ALTER TABLE RESPONSAVEL DROP NM_BAIRRO_CORR"_s);
    EXPECT_THROW(VireoLib::AtualizaParaVersao5(), db::FbError);
    // The failed step has to end its own transaction. If it stayed open, later calls on this
    // connection would become part of it.
    EXPECT_FALSE(db.inWork());
    // These columns were added before the step failed, so their absence shows that the rollback
    // took them back.
    EXPECT_FALSE(VireoLib::ExisteCampo(u"OBRA"_s, u"NU_DDD_TEL"_s));
    EXPECT_FALSE(VireoLib::ExisteCampo(u"RESPONSAVEL"_s, u"NU_DDD_FAX"_s));
    EXPECT_FALSE(VireoLib::ExisteView(u"V_DADOS_EXPORTACAO"_s));
    EXPECT_EQ(VireoLib::PegaVersaoBanco(), 4);
}

// Follows the version number through its states: no row reads as -1, the first write inserts the
// row, and the next one updates it, which is why a single row remains. Text that is not a number
// raises an error instead of passing for -1, and so does asking for a step beyond the current
// version.
TEST_F(VersaoBancoTest, TheVersionItem)
{
    db.executeCommitted(u"DELETE FROM VIREO_INI"_s);
    EXPECT_EQ(VireoLib::PegaVersaoBanco(), -1);
    VireoLib::AtualizaVersaoBanco(6);
    EXPECT_EQ(VireoLib::PegaVersaoBanco(), 6);
    VireoLib::AtualizaVersaoBanco(7);
    EXPECT_EQ(VireoLib::PegaVersaoBanco(), 7);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM VIREO_INI"_s), 1);
    db.executeCommitted(u"UPDATE VIREO_INI SET TX_DESCRICAO = 'seis'"_s);
    EXPECT_THROW(VireoLib::PegaVersaoBanco(), db::DbUsageError);
    EXPECT_THROW(VireoLib::AtualizaParaVersao(Schema::VersaoAtual + 1), db::DbUsageError);
}

using DeletaObrasVaziasTest = RegisterDatabase;

// The clean-up stores the day of its last run in VIREO_INI and works only for a later day. Here it
// runs on 21/12 because no day is stored, skips a second call for 21/12 and one for 20/12, and
// runs again on 22/12.
TEST_F(DeletaObrasVaziasTest, RemovesIncompleteWorksOnceADay)
{
    const QDate monday(2026, 12, 21);
    const auto incomplete = [&] { return db.scalar(u"SELECT COUNT(*) FROM OBRA WHERE DT_ATUALIZACAO IS NULL"_s).toInt(); };
    const auto item = [&] {
        return db.scalar(u"SELECT TX_DESCRICAO FROM VIREO_INI WHERE ID_ITEM = 'EXC_OBRAS_VAZIAS'"_s).toString();
    };
    addWorkWithOwner(u"12345678901"_s);
    insert(u"OBRA"_s, {{u"NM_OBRA"_s, u"Abandonada"_s}});

    VireoLib::DeletaObrasVazias(monday);
    EXPECT_EQ(incomplete(), 0);
    EXPECT_EQ(item(), u"21/12/2026"_s);

    // Saved incompletely after the first start of the day: it survives until the next day.
    insert(u"OBRA"_s, {{u"NM_OBRA"_s, u"Incompleta"_s}});
    VireoLib::DeletaObrasVazias(monday);
    EXPECT_EQ(incomplete(), 1);
    VireoLib::DeletaObrasVazias(monday.addDays(-1)); // a clock set back changes nothing
    EXPECT_EQ(incomplete(), 1);
    VireoLib::DeletaObrasVazias(monday.addDays(1));
    EXPECT_EQ(incomplete(), 0);
    EXPECT_EQ(item(), u"22/12/2026"_s);
    // The work made by addWorkWithOwner is complete and outlives both runs.
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM OBRA"_s).toInt(), 1);
}

// Firebird works out an index's selectivity when the index is built or on request, not as rows are
// inserted. It is 1 divided by the number of distinct keys, so 50 different dates give 0.02.
TEST_F(DeletaObrasVaziasTest, TheDailyRunRecomputesTheIndexStatistics)
{
    const auto selectivity = [&] {
        return db.scalar(u"SELECT RDB$STATISTICS FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_OBRA_DT_ATUALIZACAO'"_s)
            .toDouble();
    };
    // Built on an empty table, the index still says so after the rows came.
    for (int i = 0; i < 50; ++i)
        insert(u"OBRA"_s, {{u"DT_ATUALIZACAO"_s, QDateTime(QDate(2026, 1, 1).addDays(i), QTime(9, 0))}});
    EXPECT_EQ(selectivity(), 0.0);
    VireoLib::DeletaObrasVazias(QDate(2026, 12, 21));
    EXPECT_NEAR(selectivity(), 1.0 / 50, 1e-6);
}

TEST_F(DeletaObrasVaziasTest, TheApplicationsAccountRecomputesThemOnALocalFile)
{
    for (int i = 0; i < 40; ++i)
        insert(u"OBRA"_s, {{u"DT_ATUALIZACAO"_s, QDateTime(QDate(2026, 1, 1).addDays(i), QTime(9, 0))}});
    // The program's own account may not alter the tables.
    db::ConnectionParams conta = params;
    conta.userName = Schema::usuarioAplicacao();
    conta.password.clear();
    db::Database app = db::Database::attach(conta);
    EXPECT_TRUE(RecalculaEstatisticas(app));
    app.detach();
    // Read back over the fixture's own connection, so the new figure must have been committed by
    // the other one: 1 / 40 = 0.025.
    EXPECT_NEAR(db.scalar(u"SELECT RDB$STATISTICS FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_OBRA_DT_ATUALIZACAO'"_s)
                    .toDouble(),
                1.0 / 40, 1e-6);
}

TEST_F(DeletaObrasVaziasTest, OnlyTheNamedTablesIndexesAreRecomputed)
{
    const auto selectivity = [&](const char *index) {
        return db.scalar(u"SELECT RDB$STATISTICS FROM RDB$INDICES WHERE RDB$INDEX_NAME = '%1'"_s.arg(QLatin1StringView(index)))
            .toDouble();
    };
    for (int i = 0; i < 40; ++i) {
        insert(u"OBRA"_s, {{u"DT_ATUALIZACAO"_s, QDateTime(QDate(2026, 1, 1).addDays(i), QTime(9, 0))}});
        // USUARIOS gets rows as well, so recomputing its index by mistake would be expected to
        // move its figure.
        insert(u"USUARIOS"_s, {{u"ID_USUARIO"_s, u"U%1"_s.arg(i)}, {u"TX_NOME"_s, u"U"_s}, {u"CS_ACESSO"_s, 1}});
    }
    // The index name is looked up instead of written out, as Firebird may have made it up for an
    // unnamed key.
    const QString usuarios = db.scalar(u"SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'USUARIOS'"_s)
                                 .toString();
    ASSERT_FALSE(usuarios.isEmpty());
    // Taken after the inserts and just before the call, so any difference afterwards comes from
    // the call.
    const double antes = selectivity(qPrintable(usuarios));
    EXPECT_TRUE(RecalculaEstatisticas(db, {u"OBRA"_s}));
    EXPECT_NEAR(selectivity("IDX_OBRA_DT_ATUALIZACAO"), 1.0 / 40, 1e-6);
    EXPECT_EQ(selectivity(qPrintable(usuarios)), antes);
}

// The stored text is read day first, as 4 January. Read as 1 April, it would lie after 5 January
// and the second call would be skipped too. The run writes the date back with leading zeros.
TEST_F(DeletaObrasVaziasTest, ADateWithoutLeadingZerosIsRead)
{
    insert(u"VIREO_INI"_s, {{u"ID_ITEM"_s, u"EXC_OBRAS_VAZIAS"_s}, {u"TX_DESCRICAO"_s, u"4/1/2027"_s}});
    insert(u"OBRA"_s, {{u"NM_OBRA"_s, u"Abandonada"_s}});
    VireoLib::DeletaObrasVazias(QDate(2027, 1, 4));
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM OBRA"_s).toInt(), 1) << "already ran that day";
    VireoLib::DeletaObrasVazias(QDate(2027, 1, 5));
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM OBRA"_s).toInt(), 0);
    EXPECT_EQ(db.scalar(u"SELECT TX_DESCRICAO FROM VIREO_INI WHERE ID_ITEM = 'EXC_OBRAS_VAZIAS'"_s).toString(),
              u"05/01/2027"_s);
}

TEST_F(DeletaObrasVaziasTest, AnUnreadableDateStopsItUntilCorrected)
{
    insert(u"VIREO_INI"_s, {{u"ID_ITEM"_s, u"EXC_OBRAS_VAZIAS"_s}, {u"TX_DESCRICAO"_s, u"2026-12-21"_s}});
    insert(u"OBRA"_s, {{u"NM_OBRA"_s, u"Abandonada"_s}});
    // This day is later than the stored one, so a readable date would have let the clean-up run.
    // It neither deletes nor throws.
    VireoLib::DeletaObrasVazias(QDate(2027, 1, 5));
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM OBRA"_s).toInt(), 1);
}

TEST_F(DeletaObrasVaziasTest, ADatabaseErrorDoesNotReachTheCaller)
{
    insert(u"OBRA"_s, {{u"NM_OBRA"_s, u"Abandonada"_s}});
    db::Database other = db::Database::attach(params);
    // Stays uncommitted until the test ends. The pending row cannot be seen from the fixture's
    // connection, yet it still conflicts with a write of the same item.
    db::Transaction lock = other.startTransaction();
    lock.execute(u"INSERT INTO VIREO_INI (ID_ITEM, TX_DESCRICAO) VALUES ('EXC_OBRAS_VAZIAS', '01/01/2026')"_s);
    // The other connection's pending item makes the write conflict.
    EXPECT_NO_THROW(VireoLib::DeletaObrasVazias(QDate(2026, 12, 21)));
    // The work is still there: the deletion does not stand when the day of the run cannot be
    // stored.
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM OBRA"_s).toInt(), 1);
}

TEST_F(VersaoBancoTest, PasswordColumnWidenedForHashesOnce)
{
    // An older installation: passwords scrambled in 8 characters.
    db.executeCommitted(u"DROP TABLE USUARIOS"_s);
    db.executeCommitted(u"CREATE TABLE USUARIOS (ID_USUARIO VARCHAR(8) NOT NULL PRIMARY KEY, TX_NOME VARCHAR(55), "
                        u"CS_ACESSO INTEGER, ID_PASS VARCHAR(8), TX_EMAIL VARCHAR(60), DT_ATUALIZACAO DATE)"_s);
    db.executeCommitted(u"INSERT INTO USUARIOS (ID_USUARIO, CS_ACESSO, ID_PASS) VALUES ('ANA', 3, 'abcdefgh')"_s);
    // The result tells whether the column was widened: true for the 8-character column, false once
    // it is wide enough.
    EXPECT_TRUE(VireoLib::AmpliaSenhas());
    EXPECT_FALSE(VireoLib::AmpliaSenhas());
    EXPECT_EQ(db.scalar(u"SELECT ID_PASS FROM USUARIOS WHERE ID_USUARIO = 'ANA'"_s).toString(), u"abcdefgh"_s);
    // One hundred characters would not fit the old VARCHAR(8), so storing and reading them back
    // proves the new width.
    const QString hash(100, u'x');
    db.executeCommitted(u"UPDATE USUARIOS SET ID_PASS = ? WHERE ID_USUARIO = 'ANA'"_s, {hash});
    EXPECT_EQ(db.scalar(u"SELECT ID_PASS FROM USUARIOS"_s).toString(), hash);
}

/*
 * Creates the register's schema through the shared fixture and asks the database itself what came
 * of it, from column widths in prepared statements to indexes and rights in the system tables. The
 * fixture's helpers add works, owners and certificates, and the tests then query what generators,
 * constraints and views made of them. kColumns is the expected layout and is compared as a whole,
 * so that neither a missing nor an extra column passes. Conflicts between two connections are
 * tried on the same schema, and SUBSTR on a database of its own.
 */
#include "DomainFixture.h"

#include "vireo/db/FbError.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/Schema.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace vireo;
using vireo::domain::Schema;
using vireo::domain::test::RegisterDatabase;

namespace {

// Every column of the register with the width its views edit it with: tN text(N), cN
// char(N), i integer, s smallint, f float, d date with time, b text blob.
const struct
{
    // These names together must equal the list from Schema::tabelas(), so a new table needs an
    // entry here.
    const char *table;
    // Entries are separated by a comma and exactly one blank, which is what the test splits on;
    // other spacing would spoil the comparison. An entry such as ID_ALVARA t17 must equal the text
    // columnsOf() builds for that column.
    const char *columns;
} kColumns[] = {
    {"OBRA",
     "ID_OBRA i, ID_ALVARA t17, DT_ALVARA d, ID_ALVARA_ANTERIOR t15, DT_EMISSAO_ALVARA d, USUARIO t8, NM_OBRA t55, "
     "ID_TIPO_LGDR t10, NM_ENDERECO t55, NU_ENDERECO t10, COMPL_ENDERECO t10, NM_BAIRRO t20, NU_CEP t8, "
     "ID_MUNICIPIO t6, NM_CIDADE t30, CS_UF c2, TE_EMAIL t60, NU_DDD_TEL t4, NU_TELEFONE t14, NU_DDD_FAX t4, "
     "NU_FAX t14, ID_TIPO_LGDR_CORR t10, NM_ENDERECO_CORR t55, NU_ENDERECO_CORR t10, COMPL_ENDERECO_CORR t10, "
     "NM_BAIRRO_CORR t20, NU_CEP_CORR t8, ID_MUNICIPIO_CORR t6, CS_UF_CORR c2, CS_SITUACAO t70, CS_CLASSE t10, "
     "DT_INICIO d, DT_FIM d, NU_ART_PROJETO t12, NU_ART_OBRA t12, NM_ENGENHEIRO t55, CREA_ENGENHEIRO t20, "
     "NM_ENGENHEIRO_PROJ t55, CREA_ENGENHEIRO_PROJ t20, NU_IND_FISCAL t15, NU_PROCESSO t25, TX_ESPEC_OBRA b, "
     "TX_OBS b, CS_TIP_RESP_SOL c1, ID_RESPONSAVEL_SOL t14, NM_RESPONSAVEL_SOL t55, ID_TIPO_LGDR_SOL t10, "
     "NM_ENDERECO_SOL t55, NU_ENDERECO_SOL t10, COMPL_ENDERECO_SOL t10, NM_BAIRRO_SOL t20, NU_CEP_SOL t8, "
     "ID_MUNICIPIO_SOL t6, NM_CIDADE_SOL t30, CS_UF_SOL c2, CS_TIP_OCUP_CONSTR c1, CS_TIP_CONSTR_CONSTR c1, "
     "VL_AREA_CONSTR f, CS_TIP_OCUP_DEMOL c1, CS_TIP_CONSTR_DEMOL c1, VL_AREA_DEMOL f, CS_TIP_OCUP_ACRES c1, "
     "CS_TIP_CONSTR_ACRES c1, VL_AREA_ACRES f, CS_TIP_OCUP_REFOR c1, CS_TIP_CONSTR_REFOR c1, VL_AREA_REFOR f, "
     "VL_AREA_EXISTENTE f, NU_UNIDADE s, NU_PAVIMENTO s, DT_ATUALIZACAO d, IN_TRANSMITIDO t1, DT_TRANSMISSAO d, "
     "CS_TIPO_TX t1"},
    {"RESPONSAVEL",
     "ID_RESPONSAVEL t14, CS_TIP_RESP c1, NM_RESPONSAVEL t55, ID_TIPO_LGDR t10, NM_ENDERECO t55, NU_ENDERECO t10, "
     "COMPL_ENDERECO t10, NM_BAIRRO t20, NU_CEP t8, ID_MUNICIPIO t6, NM_CIDADE t30, CS_UF c2, "
     "ID_TIPO_LGDR_CORR t10, NM_ENDERECO_CORR t55, NU_ENDERECO_CORR t10, COMPL_ENDERECO_CORR t10, "
     "NM_BAIRRO_CORR t20, NU_CEP_CORR t8, ID_MUNICIPIO_CORR t6, NM_CIDADE_CORR t30, CS_UF_CORR c2, "
     "NU_DDD_TEL t4, NU_TELEFONE t14, NU_DDD_FAX t4, NU_FAX t14, TE_EMAIL t60, DT_ATUALIZACAO d"},
    {"VINCULO",
     "ID_RESPONSAVEL t14, ID_OBRA i, CS_TIPO_RESPONSAVEL c1, TP_QUALIFIC_KELM t2, DT_INICIO_PERIODO d, "
     "DT_FIM_PERIODO d, DT_ATUALIZACAO d, SEQ_VINC i, IN_TRANSMITIDO t1"},
    {"HABITESE",
     "SEQUENCIAL_HABITESE i, ID_HABITESE t15, CS_TIP_HABITESE c1, DT_HABITESE d, ID_OBRA i, AREA f, "
     "USUARIO_HABITESE t8, DT_EMISSAO_HABITESE d, TX_OBS b"},
    {"PREFEITURA",
     "ID_PREFEITURA t14, CODIGO t14, NM_PREFEITURA t55, ID_DEPARTAMENTO t55, NM_ENDERECO t55, NU_ENDERECO t10, "
     "COMPL_ENDERECO t10, NM_BAIRRO t20, NU_CEP t8, ID_MUNICIPIO t6, NM_CIDADE t30, CS_UF c2, NU_TELEFONE t14, "
     "TE_EMAIL t60, CS_SEQ_ALVARA t1, CS_SEQ_HABITESE t1"},
    {"USUARIOS", "ID_USUARIO t8, TX_NOME t55, CS_ACESSO i, ID_PASS t128, TX_EMAIL t60, DT_ATUALIZACAO d"},
    {"VIREO_INI", "ID_ITEM t30, TX_DESCRICAO t255"},
    {"TAB_CEP",
     "NU_CEP t8, ID_TIPO_LOGR t10, TE_DESCRICAO_CEP t70, NM_BAIRRO t60, SG_UF t2, ID_MUNI_PREV t5, ID_PAF t8"},
    {"TAB_MUNI", "ID_MUNIC t6, NM_MUNIC t30"},
    {"TAB_COD_DIV", "CS_TAB t4, CS_ELEM t9, NM_ELEM t70"},
};

// Writes a column's type in the notation of kColumns: a Varchar of size 17 gives t17 and a Char of
// size 2 gives c2, while the other types carry no size.
QString describe(const db::ColumnInfo &c)
{
    switch (c.type) {
    case db::ColumnType::Varchar: return u"t"_s + QString::number(c.size);
    case db::ColumnType::Char: return u"c"_s + QString::number(c.size);
    case db::ColumnType::Integer: return u"i"_s;
    case db::ColumnType::SmallInt: return u"s"_s;
    case db::ColumnType::Double: return u"f"_s;
    case db::ColumnType::DateTime: return u"d"_s;
    case db::ColumnType::TextBlob: return u"b"_s;
    // A type outside the notation gives a question mark and its name. That matches no entry, so
    // the comparison fails and shows the type found.
    default: return u"?"_s + db::columnTypeName(c.type);
    }
}

// Preparing the SELECT is enough to learn its columns, so the statement is never executed and the
// table may be empty. The name and the notation from describe() are joined by one blank, as in
// kColumns.
QStringList columnsOf(db::Database &db, const QString &relation)
{
    db::Transaction t = db.startTransaction();
    db::Statement s = db.prepare(t, u"SELECT * FROM "_s + relation);
    QStringList r;
    for (const db::ColumnInfo &c : s.columns())
        r << c.name + u' ' + describe(c);
    return r;
}

} // namespace

using SchemaTest = RegisterDatabase;

TEST_F(SchemaTest, EveryTableHasItsColumnsWithTheirWidths)
{
    QStringList tables;
    for (const auto &t : kColumns) {
        const QString table = QString::fromLatin1(t.table);
        tables << table;
        QStringList expected = QString::fromLatin1(t.columns).split(u", "_s);
        QStringList actual = columnsOf(db, table);
        // Both lists are sorted because the test is about which columns exist, not about their
        // order in the table.
        expected.sort();
        actual.sort();
        EXPECT_EQ(actual, expected) << t.table;
    }
    // Fails when Schema knows a table that kColumns lacks, and also the other way round.
    QStringList known = Schema::tabelas();
    known.sort();
    tables.sort();
    EXPECT_EQ(known, tables);
    EXPECT_EQ(db.scalar(u"SELECT TX_DESCRICAO FROM VIREO_INI WHERE ID_ITEM = \"VERSAO_BANCO\""_s).toString(), u"9"_s);
}

TEST_F(SchemaTest, KeysComeFromTheirGeneratorsUnlessGiven)
{
    // The generator holds the last key given out, so setting it to 41 makes 42 the next one.
    db.executeCommitted(u"SET GENERATOR SEQUENCIAL_OBRA TO 41"_s);
    const int work = addWorkWithOwner(u"12345678901"_s);
    EXPECT_EQ(work, 42); // what the registration view predicts: current value plus one
    // Links and certificates count from generators of their own and start at 1, whatever the key
    // of the work.
    EXPECT_EQ(db.scalar(u"SELECT SEQ_VINC FROM VINCULO WHERE ID_OBRA = ?"_s, {work}).toInt(), 1);
    EXPECT_EQ(addCertificate(work, u"1/2026"_s, u"P"_s), 1);
    EXPECT_EQ(addCertificate(work, u"2/2026"_s, u"T"_s), 2);
    // A restore brings its own keys.
    EXPECT_EQ(insert(u"OBRA"_s, {{u"ID_OBRA"_s, 7}, {u"NM_OBRA"_s, u"Restaurada"_s}}, u"ID_OBRA"_s).toInt(), 7);
    // A key supplied by the caller must not move the generator: after the row with key 7 it still
    // stands at 42. The increment of 0 only reads it.
    EXPECT_EQ(db.scalar(u"SELECT GEN_ID(SEQUENCIAL_OBRA, 0) FROM RDB$DATABASE"_s).toInt(), 42);
}

TEST_F(SchemaTest, LinkAndCertificateKeysOutgrowSixteenBits)
{
    // A register in use for years passes 32,767 links and certificates.
    db.executeCommitted(u"SET GENERATOR VINCULO_SEQ_VINC TO 40000"_s);
    db.executeCommitted(u"SET GENERATOR GEN_SEQ_HABITESE TO 40000"_s);
    const int work = addWorkWithOwner(u"12345678901"_s);
    // The generators stand at 40000, so the next key is 40001. A smallint column ends at 32,767
    // and could not store it, which is why both keys are listed as i in kColumns.
    EXPECT_EQ(db.scalar(u"SELECT SEQ_VINC FROM VINCULO WHERE ID_OBRA = ?"_s, {work}).toInt(), 40001);
    EXPECT_EQ(addCertificate(work, u"1/2026"_s, u"P"_s), 40001);
}

TEST_F(SchemaTest, DeletingAWorkTakesItsLinksAndCertificates)
{
    // Both works are given the same owner number, so there are two links but a single row in
    // RESPONSAVEL.
    const int kept = addWorkWithOwner(u"12345678901"_s);
    const int gone = addWorkWithOwner(u"12345678901"_s);
    addCertificate(gone, u"1/2026"_s, u"P"_s);
    addCertificate(gone, u"2/2026"_s, u"T"_s);
    addCertificate(kept, u"3/2026"_s, u"T"_s);
    db.executeCommitted(u"DELETE FROM OBRA WHERE ID_OBRA = ?"_s, {gone});
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM VINCULO WHERE ID_OBRA = ?"_s, {gone}).toInt(), 0);
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM HABITESE WHERE ID_OBRA = ?"_s, {gone}).toInt(), 0);
    // What remains belongs to the kept work: its one link and certificate 3/2026. The totals show
    // that the deletion did not reach beyond its own work.
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM VINCULO"_s).toInt(), 1);
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM HABITESE"_s).toInt(), 1);
    // The owner stays: the registration view removes it when it has no links left.
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM RESPONSAVEL"_s).toInt(), 1);
}

// Adds four works without a permit, two null and two empty, then one with 12/2026, and expects a
// second 12/2026 to be refused. The empty ones need special care in the schema, since an ordinary
// unique index treats an empty string as a value and would refuse its repetition.
TEST_F(SchemaTest, PermitNumbersAreUniqueOnlyWhenGiven)
{
    // Any number of works without a permit, whether null or empty.
    for (const db::Value &none : {db::null(), db::null(), db::Value(u""_s), db::Value(u""_s)})
        insert(u"OBRA"_s, {{u"ID_ALVARA"_s, none}});
    insert(u"OBRA"_s, {{u"ID_ALVARA"_s, u"12/2026"_s}});
    try {
        insert(u"OBRA"_s, {{u"ID_ALVARA"_s, u"12/2026"_s}});
        FAIL() << "a second work took the same permit number";
    } catch (const db::FbError &e) {
        // Firebird reports a duplicate with one code for a unique index and another for a key
        // constraint, so the test accepts either and does not depend on how the rule is built.
        EXPECT_TRUE(e.hasCode(db::gds::NoDuplicates) || e.hasCode(db::gds::UniqueKeyViolation))
            << e.message().toStdString();
    }
    // Four works without a permit and one with it; the refused insert must leave no row.
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM OBRA"_s).toInt(), 5);
}

TEST_F(SchemaTest, DataLayerErrorsOnTheRegister)
{
    insert(u"PREFEITURA"_s, {{u"ID_PREFEITURA"_s, u"76543210000188"_s}});
    insert(u"USUARIOS"_s, {{u"ID_USUARIO"_s, u"ANA"_s}, {u"CS_ACESSO"_s, 1}});
    // The first two statements repeat the keys inserted above. The link names an owner and a work
    // that do not exist, the certificate a missing work, and OBRAS is not among the tables, so
    // each case leads to the code beside it.
    const struct
    {
        const char *sql;
        std::intptr_t code;
    } cases[] = {
        {"INSERT INTO PREFEITURA (ID_PREFEITURA) VALUES ('76543210000188')", db::gds::UniqueKeyViolation},
        {"INSERT INTO USUARIOS (ID_USUARIO) VALUES ('ANA')", db::gds::UniqueKeyViolation},
        {"INSERT INTO VINCULO (ID_RESPONSAVEL, ID_OBRA) VALUES ('99999999999', 1)", db::gds::ForeignKey},
        {"INSERT INTO HABITESE (ID_OBRA, ID_HABITESE) VALUES (12345, '1/2026')", db::gds::ForeignKey},
        {"SELECT * FROM OBRAS", db::gds::TableUnknown},
    };
    for (const auto &c : cases) {
        try {
            db.executeCommitted(QString::fromUtf8(c.sql));
            // ADD_FAILURE() records the statement and lets the loop go on, so one accepted case
            // does not hide the results of the others.
            ADD_FAILURE() << c.sql;
        } catch (const db::FbError &e) {
            EXPECT_TRUE(e.hasCode(c.code)) << c.sql << ": " << e.message().toStdString();
        }
    }
}

TEST_F(SchemaTest, TwoConnectionsChangingOneWorkConflict)
{
    const int work = addWorkWithOwner(u"12345678901"_s);
    db::Database other = db::Database::attach(params);
    // Both transactions are open before either one writes, so they truly overlap.
    db::Transaction mine = db.startTransaction();
    db::Transaction theirs = other.startTransaction();
    mine.execute(u"UPDATE OBRA SET NM_OBRA = 'Minha' WHERE ID_OBRA = ?"_s, {work});
    try {
        // The first update is not committed yet and still holds the row, so this one must be
        // refused. An endless wait would hang the test, because the first transaction commits
        // further down on this same thread.
        theirs.execute(u"UPDATE OBRA SET NM_OBRA = 'Deles' WHERE ID_OBRA = ?"_s, {work});
        FAIL() << "no conflict";
    } catch (const db::FbError &e) {
        EXPECT_TRUE(e.hasCode(db::gds::Deadlock) || e.hasCode(db::gds::UpdateConflict)) << e.message().toStdString();
    }
    mine.commit();
}

TEST_F(SchemaTest, ExportViewHasOneRowPerLinkWithTheLatestCertificate)
{
    ASSERT_EQ(Schema::colunasExportacao().size(), 72u);
    const int bare = addWorkWithOwner(u"11111111111"_s);
    // The null complement is there to see what the view does with an incomplete address.
    const int certified = addWorkWithOwner(u"22222222222"_s, {{u"COMPL_ENDERECO"_s, db::null()}});
    addCertificate(certified, u"7/2026"_s, u"P"_s);
    addCertificate(certified, u"9/2026"_s, u"T"_s);

    const auto rows = db.queryAll(
        u"SELECT IDENTIFICACAO_OBRA, NUMERO_HABITESE, TIPO_HABITESE, AREA_HABITESE, DATA_HABITESE, ENDERECO_OBRA, "
        u"ENDERECO_RESPONSAVEL, TP_VINCULO FROM V_DADOS_EXPORTACAO ORDER BY IDENTIFICACAO_OBRA"_s);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].toInt(), bare);
    // Columns 1 to 4 are the certificate's. A work without one must keep its row with these
    // columns null instead of vanishing from the export.
    for (int c = 1; c <= 4; ++c)
        EXPECT_TRUE(db::isNull(rows[0][size_t(c)])) << c;
    // Street, number and complement are joined with #$ between them.
    EXPECT_EQ(rows[0][5].toString(), u"Avenida Brasil#$1500#$Fundos"_s);
    EXPECT_EQ(rows[0][6].toString(), u"Rua das Flores#$100#$Apto 1"_s);
    EXPECT_EQ(rows[0][7].toString(), u"51"_s);
    // Two certificates were added to this work, yet it has one row, which carries the later
    // addition 9/2026 and not 7/2026.
    EXPECT_EQ(rows[1][1].toString(), u"9/2026"_s);
    EXPECT_EQ(rows[1][2].toString(), u"T"_s);
    // A null part makes the whole address null.
    EXPECT_TRUE(db::isNull(rows[1][5]));
}

TEST_F(SchemaTest, PrintViewHasOneRowPerCertificate)
{
    ASSERT_EQ(Schema::colunasImpressao().size(), 105u);
    const int bare = addWorkWithOwner(u"11111111111"_s, {{u"CS_TIP_OCUP_CONSTR"_s, u" "_s}});
    const int certified = addWorkWithOwner(u"22222222222"_s, {{u"COMPL_ENDERECO"_s, db::null()}});
    addCertificate(certified, u"7/2026"_s, u"P"_s);
    addCertificate(certified, u"9/2026"_s, u"T"_s);
    // The certificate number is part of the sort, so that the two rows of the certified work come
    // in a known order, 7/2026 before 9/2026.
    const QString select = u"SELECT IDENTIFICACAO_OBRA, NUMERO_HABITESE, ENDERECO_OBRA, CONSTR_NOVA_TIPO_OCUPACAO, "
                           u"NOME_PREFEITURA, ENDERECO_PROPRIETARIO FROM V_DADOS_IMPRESSAO "
                           u"ORDER BY IDENTIFICACAO_OBRA, NUMERO_HABITESE"_s;
    // The city hall is crossed with the links: no city hall, no documents.
    EXPECT_TRUE(db.queryAll(select).empty());

    insert(u"PREFEITURA"_s, {{u"ID_PREFEITURA"_s, u"76543210000188"_s}, {u"NM_PREFEITURA"_s, u"Prefeitura Municipal"_s}});
    const auto rows = db.queryAll(select);
    // One row for the work without a certificate and two for the certified one, where the export
    // view gives one row for each link.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0].toInt(), bare);
    EXPECT_TRUE(db::isNull(rows[0][1]));
    // Single blanks join the parts here, unlike the #$ of the export view. A null complement still
    // makes the whole address null, as the last check shows.
    EXPECT_EQ(rows[0][2].toString(), u"Avenida Brasil 1500 Fundos"_s);
    EXPECT_EQ(rows[0][3].toString(), QString()); // a blank code reads as empty
    EXPECT_EQ(rows[0][4].toString(), u"Prefeitura Municipal"_s);
    EXPECT_EQ(rows[0][5].toString(), u"Rua das Flores 100 Apto 1"_s);
    EXPECT_EQ(rows[1][1].toString(), u"7/2026"_s);
    EXPECT_EQ(rows[2][1].toString(), u"9/2026"_s);
    EXPECT_TRUE(db::isNull(rows[1][2]));
}

TEST_F(SchemaTest, PrintViewColumnsCarryTheirDescriptions)
{
    const auto rows = db.queryAll(u"SELECT RDB$FIELD_NAME, RDB$DESCRIPTION FROM RDB$RELATION_FIELDS "
                                  u"WHERE RDB$RELATION_NAME = 'V_DADOS_IMPRESSAO'"_s);
    // The same number as in Schema::colunasImpressao(), so the loop below covers the whole view.
    ASSERT_EQ(rows.size(), 105u);
    for (const auto &r : rows) {
        // Names in the system tables may come padded with blanks, which would make the column
        // differ from the name Schema uses.
        const QString column = r[0].toString().trimmed();
        EXPECT_EQ(r[1].toString(), Schema::descricaoImpressao(column)) << column.toStdString();
        EXPECT_FALSE(r[1].toString().isEmpty()) << column.toStdString();
    }
    // The two blanks in a row belong to the expected text; removing one here would break the
    // comparison.
    EXPECT_EQ(Schema::descricaoImpressao(u"MUNICIPIO_PREFEITURA"_s),
              u"Código do Município da  Prefeitura ou Administração Regional"_s);
}

TEST_F(SchemaTest, TheApplicationAccountHasItsRights)
{
    // Joins the one-letter privilege codes in alphabetical order, so that full rights read DISU. A
    // missing right shortens the text and an additional one, such as R for references, lengthens
    // it; both make the comparison fail.
    const auto privileges = [&](const QString &relation) {
        const auto rows = db.queryAll(u"SELECT RDB$PRIVILEGE FROM RDB$USER_PRIVILEGES WHERE RDB$USER = 'VIREO' "
                                      u"AND RDB$RELATION_NAME = ? ORDER BY RDB$PRIVILEGE"_s,
                                      {relation});
        QString s;
        for (const auto &r : rows)
            s += r[0].toString().trimmed();
        return s;
    };
    // The two views are added by name because Schema::tabelas() lists just the tables.
    for (const QString &relation : Schema::tabelas() + QStringList{u"V_DADOS_IMPRESSAO"_s, u"V_DADOS_EXPORTACAO"_s}) {
        // delete, insert, select, update
        EXPECT_EQ(privileges(relation), u"DISU"_s) << relation.toStdString();
    }
}

TEST_F(SchemaTest, TheRegistersQueriesHaveIndexes)
{
    const struct
    {
        const char *table;
        const char *column;
    } needed[] = {
        {"OBRA", "DT_ATUALIZACAO"}, {"OBRA", "ID_ALVARA"},   {"HABITESE", "ID_OBRA"}, {"VINCULO", "ID_OBRA"},
        {"VINCULO", "ID_RESPONSAVEL"}, {"TAB_CEP", "NU_CEP"}, {"TAB_CEP", "ID_MUNI_PREV"}, {"TAB_MUNI", "ID_MUNIC"},
    };
    for (const auto &n : needed) {
        // The first segment of some index of the table.
        const int count = db.scalar(u"SELECT COUNT(*) FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S "
                                    u"ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME WHERE I.RDB$RELATION_NAME = ? "
                                    u"AND S.RDB$FIELD_NAME = ? AND S.RDB$FIELD_POSITION = 0"_s,
                                    {QString::fromLatin1(n.table), QString::fromLatin1(n.column)})
                              .toInt();
        // More than one is fine, since a column may lead several indexes, for example its own and
        // that of a key.
        EXPECT_GE(count, 1) << n.table << "." << n.column;
    }
}

TEST(SchemaSubstr, TakesCharactersFromOnePositionToAnother)
{
    // Declared before the database and therefore destroyed after it, so the directory outlives the
    // object that uses a file in it.
    vireo::test::TempDir dir;
    db::Database db = db::Database::create(vireo::test::newDatabaseParams(dir));
    Schema::cria(db);
    // The second number is the last position, not a length: positions 1 to 5 of 4106902 give
    // 41069. An end beyond the text is cut, so 2 to 10 of abc gives bc; an end before the start
    // gives an empty text, and a start of 0 gives a. Positions count characters, not bytes: three
    // UTF-8 bytes of São José would end after ã.
    const struct
    {
        const char *text;
        int from, to;
        const char *expected;
    } cases[] = {
        {"4106902", 1, 5, "41069"}, {"abc", 2, 10, "bc"}, {"abc", 3, 2, ""}, {"abc", 0, 1, "a"}, {"São José", 1, 3, "São"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(db.scalar(u"SELECT SUBSTR(?, ?, ?) FROM RDB$DATABASE"_s, {QString::fromUtf8(c.text), c.from, c.to})
                      .toString(),
                  QString::fromUtf8(c.expected))
            << c.text << " " << c.from << " " << c.to;
    }
    // A null text must give null and not an empty string. The CAST gives the null a text type to
    // pass to the function.
    EXPECT_TRUE(db::isNull(db.scalar(u"SELECT SUBSTR(CAST(NULL AS VARCHAR(5)), 1, 2) FROM RDB$DATABASE"_s)));
}

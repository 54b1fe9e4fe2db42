/*
 * Exercises the generator, catalogue and settings helpers of VireoLib and Funcoes on the database
 * that the fixture opens. Both classes work on the same generators but differ on failure: for a
 * missing generator VireoLib throws, while Funcoes answers 0 or false. The helpers take no
 * connection argument and use the application's open database, which is why the last test, run
 * without the fixture, expects an error. Inside a connection-wide transaction their work belongs
 * to it; outside, it is committed at once.
 */
#include "DomainFixture.h"

#include "vireo/db/FbError.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/Funcoes.h"
#include "vireo/domain/VireoLib.h"

using namespace Qt::StringLiterals;
using namespace vireo;
using namespace vireo::domain;
using vireo::domain::test::RegisterDatabase;

using VireoLibTest = RegisterDatabase;

// The catalogue keeps unquoted names in upper case, so the lookup has to ignore the case of the
// name it is given.
TEST_F(VireoLibTest, GeneratorsAreFoundWhateverTheCase)
{
    for (const QString &name : {u"GEN_ALVARA"_s, u"gen_alvara"_s, u"Gen_Alvara"_s}) {
        EXPECT_TRUE(VireoLib::ExisteGenerator(name)) << name.toStdString();
        EXPECT_TRUE(Funcoes::ExisteGenerator(name)) << name.toStdString();
    }
    EXPECT_FALSE(VireoLib::ExisteGenerator(u"GEN_NAO_EXISTE"_s));
    EXPECT_FALSE(Funcoes::ExisteGenerator(u"GEN_NAO_EXISTE"_s));
    // A quote in the name stays inside the literal.
    EXPECT_FALSE(VireoLib::ExisteGenerator(u"x' OR '1' = '1"_s));
}

TEST_F(VireoLibTest, CriaGeneratorLeavesAnExistingOneAlone)
{
    VireoLib::AlteraGenerator(u"GEN_ALVARA"_s, 10);
    // True means that the generator exists afterwards, not that it was created: the starting value
    // 99 is ignored and the 10 stays.
    EXPECT_TRUE(VireoLib::CriaGenerator(u"gen_alvara"_s, 99));
    EXPECT_EQ(VireoLib::PegaGenerator(u"GEN_ALVARA"_s, false), 10);

    EXPECT_TRUE(VireoLib::CriaGenerator(u"gen_novo"_s, 5));
    EXPECT_TRUE(VireoLib::ExisteGenerator(u"GEN_NOVO"_s));
    EXPECT_EQ(VireoLib::PegaGenerator(u"GEN_NOVO"_s, false), 5);
}

// With false the value is read as it stands; with true it goes up by one and the new value is
// returned, so 41 is followed by 42 and 43.
TEST_F(VireoLibTest, PegaGeneratorAdvancesOnlyWhenAsked)
{
    VireoLib::AlteraGenerator(u"GEN_HABITESE"_s, 41);
    EXPECT_EQ(VireoLib::PegaGenerator(u"GEN_HABITESE"_s, false), 41);
    EXPECT_EQ(VireoLib::PegaGenerator(u"GEN_HABITESE"_s, false), 41);
    EXPECT_EQ(VireoLib::PegaGenerator(u"GEN_HABITESE"_s, true), 42);
    EXPECT_EQ(VireoLib::PegaGenerator(u"GEN_HABITESE"_s, true), 43);
    // Funcoes only ever reads.
    EXPECT_EQ(Funcoes::PegaGenerator(u"gen_habitese"_s), 43);
    EXPECT_EQ(Funcoes::PegaGenerator(u"GEN_HABITESE"_s), 43);
}

TEST_F(VireoLibTest, AMissingGeneratorIsAnErrorOnlyForVireoLib)
{
    EXPECT_THROW(VireoLib::PegaGenerator(u"GEN_NAO_EXISTE"_s, false), db::FbError);
    EXPECT_THROW(VireoLib::PegaGenerator(u"GEN_NAO_EXISTE"_s, true), db::FbError);
    EXPECT_THROW(VireoLib::AlteraGenerator(u"GEN_NAO_EXISTE"_s, 1), db::FbError);
    // A 0 can mean a missing generator or one that stands at 0. ExisteGenerator tells the two
    // apart.
    EXPECT_EQ(Funcoes::PegaGenerator(u"GEN_NAO_EXISTE"_s), 0);
    EXPECT_FALSE(Funcoes::AlteraGenerator(u"GEN_NAO_EXISTE"_s, 1));
    EXPECT_FALSE(Funcoes::ExisteGenerator(u"GEN_NAO_EXISTE"_s));

    EXPECT_TRUE(Funcoes::AlteraGenerator(u"gen_alvara"_s, 120));
    // Set through Funcoes and read through VireoLib, which shows that both reach the same
    // generator whatever the case of the name.
    EXPECT_EQ(VireoLib::PegaGenerator(u"GEN_ALVARA"_s, false), 120);
}

TEST_F(VireoLibTest, HelpersTakePartInTheConnectionWideTransaction)
{
    db.startWork();
    VireoLib::AlteraGenerator(u"GEN_ALVARA"_s, 50);
    EXPECT_EQ(VireoLib::PegaGenerator(u"GEN_ALVARA"_s, false), 50);
    // Setting a generator is undone with the rest of the work, back to 0. Numbers drawn with
    // GEN_ID are different: Firebird does not give them back on a rollback.
    db.rollbackWork();
    EXPECT_EQ(VireoLib::PegaGenerator(u"GEN_ALVARA"_s, false), 0);

    // Outside it, each helper's work is committed at once: another connection sees it.
    VireoLib::AlteraGenerator(u"GEN_ALVARA"_s, 60);
    db::Database other = db::Database::attach(params);
    // GEN_ID with a step of 0 reads without advancing, and RDB$DATABASE serves as a table with
    // exactly one row.
    EXPECT_EQ(other.scalar(u"SELECT GEN_ID(GEN_ALVARA, 0) FROM RDB$DATABASE"_s).toInt(), 60);
}

// Names of tables, columns and generators cannot be passed as parameters, so they end up in the
// SQL text and have to be checked first. The expected DbUsageError, rather than FbError, shows
// that the name is refused by that check and not by the server's parser.
TEST_F(VireoLibTest, NamesThatAreNotPlainIdentifiersAreRefused)
{
    EXPECT_THROW(VireoLib::PegaMaiorValorCampo(u"OBRA; DELETE FROM OBRA"_s, u"ID_OBRA"_s), db::DbUsageError);
    EXPECT_THROW(VireoLib::PegaMaiorValorCampo(u"OBRA"_s, u"ID_OBRA) FROM OBRA --"_s), db::DbUsageError);
    EXPECT_THROW(VireoLib::ExisteCampo(u"OBRA WHERE 1 = 1 --"_s, u"ID_OBRA"_s), db::DbUsageError);
    EXPECT_THROW(VireoLib::PegaGenerator(u"GEN_ALVARA, 1000) FROM RDB$DATABASE --"_s, true), db::DbUsageError);
    EXPECT_FALSE(Funcoes::AlteraGenerator(u"GEN_ALVARA TO 5; --"_s, 1)); // no such generator
    EXPECT_THROW(VireoLib::AtualizaDescricao(u"OBRA"_s, u"NM_OBRA IS 'x'; --"_s, u"d"_s), db::DbUsageError);
    // Still 0, so neither the step of 1000 nor the value 5 hidden in the names above took effect.
    EXPECT_EQ(VireoLib::PegaGenerator(u"GEN_ALVARA"_s, false), 0);
}

TEST_F(VireoLibTest, PegaDadosPrefeituraReadsTheFirstRow)
{
    // With no row in PREFEITURA the result is an empty record with both flags off, not an error.
    const TRegPrefeitura none = VireoLib::PegaDadosPrefeitura();
    EXPECT_TRUE(none.IdPrefeitura.isEmpty());
    EXPECT_TRUE(none.NmPrefeitura.isEmpty());
    EXPECT_FALSE(none.SeqAlvara);
    EXPECT_FALSE(none.SeqHabitese);

    insert(u"PREFEITURA"_s, {{u"ID_PREFEITURA"_s, u"76543210000188"_s}, {u"CODIGO"_s, u"C1"_s},
                             {u"NM_PREFEITURA"_s, u"Prefeitura Municipal de São Bento"_s},
                             {u"ID_DEPARTAMENTO"_s, u"Secretaria de Obras"_s}, {u"NM_ENDERECO"_s, u"Praça Central"_s},
                             {u"NU_ENDERECO"_s, u"1"_s}, {u"COMPL_ENDERECO"_s, u"Paço"_s}, {u"NM_BAIRRO"_s, u"Centro"_s},
                             {u"NU_CEP"_s, u"86990000"_s}, {u"ID_MUNICIPIO"_s, u"999010"_s},
                             {u"NM_CIDADE"_s, u"São Bento do Ivaí"_s}, {u"CS_UF"_s, u"PR"_s},
                             {u"NU_TELEFONE"_s, u"34561000"_s}, {u"TE_EMAIL"_s, u"obras@exemplo.gov.br"_s},
                             {u"CS_SEQ_ALVARA"_s, u"T"_s}, {u"CS_SEQ_HABITESE"_s, u"t"_s}});
    const TRegPrefeitura p = VireoLib::PegaDadosPrefeitura();
    // Pairs each field with the text inserted for its column. The texts all differ, so two columns
    // mixed up in the reading would show.
    const std::pair<QString, QString> fields[] = {
        {p.IdPrefeitura, u"76543210000188"_s}, {p.Codigo, u"C1"_s},
        {p.NmPrefeitura, u"Prefeitura Municipal de São Bento"_s}, {p.IdDepartamento, u"Secretaria de Obras"_s},
        {p.NmEndereco, u"Praça Central"_s}, {p.NuEndereco, u"1"_s}, {p.ComplEndereco, u"Paço"_s},
        {p.NmBairro, u"Centro"_s}, {p.NuCep, u"86990000"_s}, {p.IdMunicipio, u"999010"_s},
        {p.NmCidade, u"São Bento do Ivaí"_s}, {p.CsUf, u"PR"_s}, {p.NuTelefone, u"34561000"_s},
        {p.TeEmail, u"obras@exemplo.gov.br"_s},
    };
    for (const auto &[actual, expected] : fields)
        EXPECT_EQ(actual, expected);
    EXPECT_TRUE(p.SeqAlvara);
    EXPECT_FALSE(p.SeqHabitese); // only an upper-case "T" draws numbers
}

// MAX over no rows is null, which the helper turns into 0. The larger ID is inserted first, so a
// result of 17 shows that it is the maximum and not the latest row.
TEST_F(VireoLibTest, PegaMaiorValorCampoIsZeroForAnEmptyTable)
{
    EXPECT_EQ(VireoLib::PegaMaiorValorCampo(u"OBRA"_s, u"ID_OBRA"_s), 0);
    insert(u"OBRA"_s, {{u"ID_OBRA"_s, 17}});
    insert(u"OBRA"_s, {{u"ID_OBRA"_s, 5}});
    EXPECT_EQ(VireoLib::PegaMaiorValorCampo(u"OBRA"_s, u"ID_OBRA"_s), 17);
}

TEST_F(VireoLibTest, MetadataProbes)
{
    EXPECT_TRUE(VireoLib::ExisteView(u"v_dados_impressao"_s));
    EXPECT_TRUE(VireoLib::ExisteView(u"V_DADOS_EXPORTACAO"_s));
    EXPECT_FALSE(VireoLib::ExisteView(u"OBRA"_s)); // a table is not a view
    EXPECT_TRUE(VireoLib::ExisteCampo(u"obra"_s, u"nu_pavimento"_s));
    EXPECT_TRUE(VireoLib::ExisteCampo(u"V_DADOS_EXPORTACAO"_s, u"Numero_Unidades"_s));
    EXPECT_FALSE(VireoLib::ExisteCampo(u"OBRA"_s, u"NU_ANDAR"_s));
    // False means that the relation exists but lacks the column. An unknown relation is an error,
    // so a caller unsure of the relation must be ready for it.
    EXPECT_THROW(VireoLib::ExisteCampo(u"NAO_EXISTE"_s, u"ID"_s), db::FbError);
}

TEST_F(VireoLibTest, AtualizaDescricaoSetsTheColumnsDescription)
{
    // The apostrophe would end an SQL literal early if it were not doubled. The double quotes and
    // the accented letter must come back unchanged as well.
    const QString text = u"Nome d'água da obra (\"apelido\")"_s;
    VireoLib::AtualizaDescricao(u"obra"_s, u"nm_obra"_s, text);
    VireoLib::AtualizaDescricao(u"V_DADOS_IMPRESSAO"_s, u"NOME_OBRA"_s, u"Nome da obra"_s);
    const auto description = [&](const char *relation, const char *column) {
        return db.scalar(u"SELECT RDB$DESCRIPTION FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
                         u"AND RDB$FIELD_NAME = ?"_s,
                         {QString::fromLatin1(relation), QString::fromLatin1(column)})
            .toString();
    };
    // The names were given in lower case above and are looked up here in upper case, so the
    // description must have reached the ordinary column.
    EXPECT_EQ(description("OBRA", "NM_OBRA"), text);
    EXPECT_EQ(description("V_DADOS_IMPRESSAO", "NOME_OBRA"), u"Nome da obra"_s);
}

// Uses plain TEST, so no fixture opens a database. Even Funcoes throws here, although it answers a
// missing generator with 0.
TEST(VireoLibWithoutDatabase, HelpersNeedTheApplicationsDatabase)
{
    // Guards the test itself: with a session left open by other code, the helpers would find a
    // database and the checks below would prove nothing.
    ASSERT_FALSE(db::Session::firstOpen().has_value());
    EXPECT_THROW(VireoLib::PegaDadosPrefeitura(), db::DbUsageError);
    EXPECT_THROW(Funcoes::PegaGenerator(u"GEN_ALVARA"_s), db::DbUsageError);
}

// The lookup's search statements on a real postal table: which comparison each box gets, and
// that the rows are those of the plain LIKE patterns the lookup always meant.
#include "CepFixture.h"

#include "vireo/cep/Municipios.h"
#include "vireo/cep/PesquisaCep.h"

using namespace vireo;
using namespace vireo::cep;
using namespace vireo::cep::test;
using namespace Qt::StringLiterals;

namespace {

using Forma = PesquisaCep::Forma;

// One search with its expected outcome. formas has one entry per filled box, in the order code,
// street, municipality; esperados lists the codes in the order the query helper returns them.
struct Caso
{
    const char *nome;
    PesquisaCep pesquisa;
    std::vector<Forma> formas;
    QStringList esperados;
};

// The LIKE condition of every box, as the lookup states it (code and municipality start with
// the text, the street holds it), with room for the added "%".
QString comLike(const PesquisaCep &p, std::vector<db::Value> &params)
{
    // Needs at least one filled box, or the statement would end in a bare WHERE. Conditions and
    // parameters are added in step, because the placeholders are bound by position.
    QStringList onde;
    if (!p.cep.isEmpty()) {
        onde << u"NU_CEP LIKE CAST(? AS VARCHAR(20))"_s;
        params.push_back(p.cep + u'%');
    }
    if (!p.logradouro.isEmpty()) {
        onde << u"TE_DESCRICAO_CEP LIKE CAST(? AS VARCHAR(80))"_s;
        params.push_back(u'%' + p.logradouro + u'%');
    }
    if (!p.municipio.isEmpty()) {
        onde << u"ID_MUNI_PREV LIKE CAST(? AS VARCHAR(20))"_s;
        params.push_back(p.municipio + u'%');
    }
    return u"SELECT NU_CEP FROM TAB_CEP WHERE "_s + onde.join(u" AND "_s);
}

} // namespace

// Runs each search twice, once with the statement from comando() and once with the plain LIKE
// form, against the same expected codes. A faster comparison that changed the meaning of a search
// would make the two differ.
TEST_F(CepDatabase, EachBoxGetsItsComparisonAndTheRowsOfThePattern)
{
    // The longest street the import accepts. With a percent sign on each side it takes 72
    // characters, the width comando() casts the street to.
    const QString rua70 = QString(70, u'X');
    const std::vector<Caso> casos{
        {"two digits find every code starting with them", {u"83"_s, {}, {}}, {Forma::Prefixo},
         {u"83005000"_s, u"83005010"_s, u"83005020"_s, u"83015000"_s, u"83025000"_s, u"83090000"_s}},
        {"a full code", {u"83005010"_s, {}, {}}, {Forma::Prefixo}, {u"83005010"_s}},
        {"code and municipality together", {u"8"_s, {}, u"41069"_s}, {Forma::Prefixo, Forma::Prefixo},
         {u"80010000"_s, u"80020000"_s}},
        {"an underscore stands for one character", {u"830050_0"_s, {}, {}}, {Forma::Padrao},
         {u"83005000"_s, u"83005010"_s, u"83005020"_s}},
        {"a percent sign inside the code", {u"8%50"_s, {}, {}}, {Forma::Padrao},
         {u"83005000"_s, u"83005010"_s, u"83005020"_s, u"83015000"_s, u"83025000"_s}},
        {"street anywhere in the name", {{}, u"NOVEMBRO"_s, {}}, {Forma::Contem}, {u"80010000"_s, u"83005000"_s}},
        {"street and municipality", {{}, u"NOVEMBRO"_s, u"412"_s}, {Forma::Contem, Forma::Prefixo}, {u"83005000"_s}},
        {"a quote is searched literally", {{}, u"D'ÁGUA"_s, {}}, {Forma::Contem}, {u"83015000"_s}},
        {"the pattern characters typed in a street stay patterns", {{}, u"JOÃO_DA"_s, {}}, {Forma::Contem},
         {u"83025000"_s}},
        {"a street box filled to its width", {{}, rua70, {}}, {Forma::Contem}, {}},
        {"a full municipality box", {{}, {}, u"35503"_s}, {Forma::Prefixo}, {u"01001000"_s, u"01310100"_s}},
        {"a municipality pattern", {{}, {}, u"4_250"_s}, {Forma::Padrao},
         {u"83005000"_s, u"83005010"_s, u"83005020"_s, u"83015000"_s, u"83025000"_s, u"83090000"_s}},
        {"a full code with a pattern character", {u"8300501%"_s, {}, {}}, {Forma::Padrao},
         {u"83005010"_s}},
        {"lower case is not upper case", {{}, u"novembro"_s, {}}, {Forma::Contem}, {}},
    };
    // A box with % or _ must get Padrao, because STARTING WITH would take those characters
    // literally. For example, "8%50" is searched as 8%50%, which finds 83015000 but not 83090000,
    // as that has no 50 after the 8.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const PesquisaCep::Comando cmd = c.pesquisa.comando();
        std::vector<Forma> formas;
        for (const auto &k : cmd.condicoes)
            formas.push_back(k.forma);
        // Checked apart from the rows, since a different comparison could return the same codes
        // and go unnoticed.
        EXPECT_EQ(formas, c.formas);
        // The joined text compares both content and order; a search that finds nothing gives an
        // empty string.
        EXPECT_EQ(codigos(cmd.sql, cmd.parametros).join(u' '), c.esperados.join(u' ')) << cmd.sql.toStdString();
        std::vector<db::Value> params;
        const QString like = comLike(c.pesquisa, params);
        EXPECT_EQ(codigos(like, params).join(u' '), c.esperados.join(u' ')) << like.toStdString();
    }
}

TEST(PesquisaCep, TheStatementSelectsTheSevenColumnsWithTheBoxesInOrder)
{
    // Fills all three boxes, with a pattern character only in the municipality, so one statement
    // shows the three kinds of comparison.
    const PesquisaCep p{u"83"_s, u"RUA"_s, u"4%"_s};
    const PesquisaCep::Comando c = p.comando();
    EXPECT_EQ(c.sql, u"SELECT NU_CEP, ID_TIPO_LOGR, TE_DESCRICAO_CEP, NM_BAIRRO, SG_UF, ID_MUNI_PREV, ID_PAF "
                     u"FROM TAB_CEP WHERE NU_CEP STARTING WITH CAST(? AS VARCHAR(10)) "
                     u"AND TE_DESCRICAO_CEP LIKE CAST(? AS VARCHAR(72)) "
                     u"AND ID_MUNI_PREV LIKE CAST(? AS VARCHAR(7))"_s);
    // The values follow the order of the placeholders. The code goes without a percent sign, as
    // STARTING WITH needs none; the street gets one on each side; "4%" gets one more at the end,
    // and the doubled sign matches the same text as a single one.
    EXPECT_EQ(c.parametros, (std::vector<db::Value>{u"83"_s, u"%RUA%"_s, u"4%%"_s}));
}

TEST(PesquisaCep, TheSearchButtonNeedsEnoughText)
{
    // One box is enough if it is long enough: two characters for the code or the municipality,
    // three for the street. The last case shows that short boxes do not add up: 8, RU and 4
    // together are still refused.
    const struct
    {
        PesquisaCep p;
        bool pode;
    } casos[] = {
        {{}, false},
        {{u"8"_s, {}, {}}, false},
        {{u"83"_s, {}, {}}, true},
        {{{}, u"RU"_s, {}}, false},
        {{{}, u"RUA"_s, {}}, true},
        {{{}, {}, u"4"_s}, false},
        {{{}, {}, u"41"_s}, true},
        {{u"8"_s, u"RU"_s, u"4"_s}, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE((c.p.cep + u'|' + c.p.logradouro + u'|' + c.p.municipio).toStdString());
        EXPECT_EQ(c.p.podePesquisar(), c.pode);
    }
    // Being empty is a different test from being too short: a lone "8" cannot be searched, yet the
    // form is not empty.
    EXPECT_TRUE(PesquisaCep{}.vazia());
    EXPECT_FALSE((PesquisaCep{u"8"_s, {}, {}}).vazia());
}

TEST_F(CepDatabase, TheMunicipalityListCarriesTheFiveCharacterCodeSortedByName)
{
    // codMunic is the six-character id without its last character, 412500 becoming 41250. That is
    // the form ID_MUNI_PREV holds in the postal table, so it can be used directly as the
    // municipality of a search.
    const std::vector<Municipio> lista = Municipios::le(db);
    ASSERT_EQ(lista.size(), 3u);
    EXPECT_EQ(lista[0].nmMunic, u"CURITIBA"_s);
    EXPECT_EQ(lista[0].codMunic, u"41069"_s);
    EXPECT_EQ(lista[1].nmMunic, u"SÃO JOSÉ DOS PINHAIS"_s);
    EXPECT_EQ(lista[1].idMunic, u"412500"_s);
    EXPECT_EQ(lista[1].codMunic, u"41250"_s);
    EXPECT_EQ(lista[2].nmMunic, u"SÃO PAULO"_s);
}

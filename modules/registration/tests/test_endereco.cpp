/*
 * Checks the address group's CEP handling on a real owner row. Each test starts from one stored
 * owner opened for editing, changes the CEP through the group's field pointer and reads the
 * outcome back from the query by column name. Two groups share that one query, one on the plain
 * columns and one on the columns ending in _CORR. VerificaCEP looks the CEP up and SaiDoCep adds
 * what leaving the editor does to number and complement; both take the old CEP last and return an
 * error text, empty when there is none.
 */
#include "RegistrationFixture.h"

#include "vireo/db/Query.h"
#include "vireo/registration/CadastroSql.h"
#include "vireo/registration/GrupoEndereco.h"

using namespace Qt::StringLiterals;

namespace vireo::registration::test {

namespace {

class Endereco : public RegistrationDatabase
{
protected:
    void SetUp() override
    {
        RegistrationDatabase::SetUp();
        // These values are the baseline for the tests: "120" and "FUNDOS" must survive or vanish
        // depending on the CEP, and "9" must survive what happens to the other group.
        addOwner(u"12345678901"_s, {{u"NU_CEP"_s, cepRua()},
                                    {u"NM_BAIRRO"_s, u"JARDIM"_s},
                                    {u"NM_ENDERECO"_s, u"RUA DAS ACÁCIAS"_s},
                                    {u"NU_ENDERECO"_s, u"120"_s},
                                    {u"COMPL_ENDERECO"_s, u"FUNDOS"_s},
                                    {u"CS_UF"_s, u"SC"_s},
                                    {u"ID_MUNICIPIO"_s, u"01234"_s},
                                    {u"NM_CIDADE"_s, u"Vila Teste"_s},
                                    {u"NU_CEP_CORR"_s, cepRua()},
                                    {u"NU_ENDERECO_CORR"_s, u"9"_s}});
        q.setSql(CadastroSql::responsavel());
        q.setLive(true);
        q.paramByName(u"ID_RESPONSAVEL"_s).setValue(u"12345678901"_s);
        q.open();
        // The groups change fields only while the row is being edited, so the query is left in
        // edit here.
        q.edit();
        // The last argument separates the location address, whose CEP field may be emptied, from
        // the correspondence address, whose CEP field is kept.
        local = GrupoEndereco::de(q, QString(), true);
        corr = GrupoEndereco::de(q, u"_CORR"_s, false);
    }

    QString s(const char *field) { return q.fieldByName(QString::fromLatin1(field))->asString(); }
    bool null(const char *field) { return q.fieldByName(QString::fromLatin1(field))->isNull(); }

    db::Query q;
    GrupoEndereco local;
    GrupoEndereco corr;
};

TEST_F(Endereco, SevenDigitsAreLookedUpWithALeadingZero)
{
    local.cep->setValue(u"1234567"_s);
    // District and street are emptied first, so the values expected below can only come from the
    // lookup.
    local.bairro->clear();
    local.rua->clear();
    EXPECT_EQ(local.VerificaCEP(true, u"01234567"_s), QString());
    EXPECT_EQ(s("NU_CEP"), cepRua());
    EXPECT_EQ(s("NM_BAIRRO"), u"JARDIM"_s);
    EXPECT_EQ(s("NM_ENDERECO"), u"RUA DAS ACÁCIAS"_s); // street type before the street
    EXPECT_EQ(s("CS_UF"), u"SC"_s);
    EXPECT_EQ(s("ID_MUNICIPIO"), u"01234"_s);
    EXPECT_EQ(s("NM_CIDADE"), u"Vila Teste"_s);
}

TEST_F(Endereco, StreetThatIsTheDistrictLeavesTheStreetEmpty)
{
    local.cep->setValue(cepBairro());
    EXPECT_EQ(local.VerificaCEP(true, cepRua()), QString());
    EXPECT_TRUE(null("NM_ENDERECO"));
    EXPECT_EQ(s("NM_BAIRRO"), u"CENTRO"_s);
}

TEST_F(Endereco, UnknownCepPutsTheOldOneBackAndKeepsTheAddress)
{
    // Two different failures must end alike: a CEP that is not found, and one found whose
    // municipality 09999 is not. The second round relies on the first having restored the row.
    for (const QString &cep : {u"88888888"_s, cepSemMunicipio()}) {
        local.cep->setValue(cep);
        const QString erro = local.VerificaCEP(true, cepRua());
        if (cep == cepSemMunicipio())
            EXPECT_EQ(erro, u"Código do municipio (09999) da tabela de CEP, não encontrado na tabela de Municipio."_s);
        else
            EXPECT_EQ(erro, u"CEP inexistente."_s);
        EXPECT_EQ(s("NU_CEP"), cepRua());
        EXPECT_EQ(s("NM_BAIRRO"), u"JARDIM"_s);
        EXPECT_EQ(s("NM_CIDADE"), u"Vila Teste"_s);
    }
}

TEST_F(Endereco, EmptyCepRequiredOrNot)
{
    local.cep->clear();
    EXPECT_EQ(local.VerificaCEP(true, cepRua()), u"O CEP deve ser informado."_s);
    EXPECT_EQ(s("NM_BAIRRO"), u"JARDIM"_s);
    // The same empty CEP is no error when not required, but now the address is cleared and the
    // municipality falls back to the city hall's.
    EXPECT_EQ(local.VerificaCEP(false, cepRua()), QString());
    EXPECT_TRUE(null("NM_BAIRRO"));
    EXPECT_TRUE(null("NM_ENDERECO"));
    EXPECT_EQ(s("ID_MUNICIPIO"), municipioPrefeitura());
    // Unknown and not required: the address goes, the municipality is the city hall's.
    local.cep->setValue(u"88888888"_s);
    // Filled again so that the null expected below has to come from this second call.
    local.uf->setValue(u"SC"_s);
    EXPECT_EQ(local.VerificaCEP(false, cepRua()), QString());
    EXPECT_TRUE(null("CS_UF"));
}

TEST_F(Endereco, NothingHappensWhileBrowsing)
{
    q.cancel();
    EXPECT_EQ(local.VerificaCEP(true, cepRua()), QString());
    // In edit, an empty editor would clear the number too, so the 120 that remains shows the call
    // did nothing.
    EXPECT_EQ(local.SaiDoCep(QString(), cepRua()), QString());
    EXPECT_EQ(s("NU_ENDERECO"), u"120"_s);
}

TEST_F(Endereco, LeavingTheEditorKeepsNumberAndComplementUnlessTheCepChanged)
{
    // Tabbing through a filled address.
    EXPECT_EQ(local.SaiDoCep(cepRua(), cepRua()), QString());
    EXPECT_EQ(s("NU_ENDERECO"), u"120"_s);
    EXPECT_EQ(s("COMPL_ENDERECO"), u"FUNDOS"_s);
    // A failed lookup leaves the old CEP, and the number with it.
    local.cep->setValue(u"88888888"_s);
    EXPECT_EQ(local.SaiDoCep(u"88888888"_s, cepRua()), u"CEP inexistente."_s);
    EXPECT_EQ(s("NU_ENDERECO"), u"120"_s);
    // Another CEP: the number belonged to the old address.
    local.cep->setValue(cepBairro());
    EXPECT_EQ(local.SaiDoCep(cepBairro(), cepRua()), QString());
    EXPECT_TRUE(null("NU_ENDERECO"));
    EXPECT_TRUE(null("COMPL_ENDERECO"));
}

TEST_F(Endereco, EmptiedEditorEmptiesTheAddress)
{
    local.cep->clear();
    EXPECT_EQ(local.SaiDoCep(QString(), cepRua()), QString());
    for (const char *f : {"NU_CEP", "CS_UF", "NM_BAIRRO", "ID_MUNICIPIO", "NM_ENDERECO", "NM_CIDADE", "NU_ENDERECO"})
        EXPECT_TRUE(null(f)) << f;
    // The correspondence address keeps its CEP field (only the location groups empty it).
    EXPECT_EQ(corr.SaiDoCep(QString(), cepRua()), QString());
    EXPECT_EQ(s("NU_CEP_CORR"), cepRua());
    EXPECT_EQ(s("NU_ENDERECO_CORR"), u"9"_s);
}

} // namespace

} // namespace vireo::registration::test

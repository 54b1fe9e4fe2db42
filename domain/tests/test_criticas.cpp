// The record rules of owners and works, the postal-code lookups and the HTML view check,
// on a real register database.
#include "vireo/db/Database.h"
#include "vireo/db/Session.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/CriticasComMensagem.h"
#include "vireo/domain/Schema.h"
#include "vireo/domain/VerificaIE.h"
#include "vireo/test/TestDatabase.h"

#include "kvx/KvxQuery.h"
#include "kvx/MessageRecorder.h"
#include "vireo/db/Field.h"

#include <QVariantMap>

#include <gtest/gtest.h>

using namespace vireo;
using namespace vireo::domain;
using namespace vireo::domain::VireoLib;
using namespace Qt::StringLiterals;

namespace {

// A record being edited, by column name.
class Registro : public CamposRegistro
{
public:
    explicit Registro(QVariantMap valores) : m_valores(std::move(valores)) {}
    // A column missing from the map yields an invalid QVariant, so a record that omits a column
    // looks to the rules like one holding a null there.
    QVariant valor(const QString &campo) const override { return m_valores.value(campo); }

private:
    QVariantMap m_valores;
};

// Works on its own copy of base, so the shared constants stay untouched. Entries in mudancas win
// over entries of the same name: com(kResponsavel, {NU_CEP: ""}) is the valid owner with just the
// postal code emptied.
QVariantMap com(QVariantMap base, const QVariantMap &mudancas)
{
    for (auto it = mudancas.begin(); it != mudancas.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// Gives each test its own database file with the schema, one municipality and three postal codes.
// It is registered with the session because the functions under test receive no database and have
// to find it themselves.
class RegisterDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        params = vireo::test::newDatabaseParams(dir);
        db = db::Database::create(params);
        Schema::cria(db);
        db::Session::registerDatabase(db);
        // The municipality of this row is the one a work must belong to: kObra carries 41250 and
        // passes, while the case with 41251 is refused.
        db.executeCommitted(u"INSERT INTO PREFEITURA (ID_PREFEITURA, ID_MUNICIPIO) VALUES ('12345678000199', '41250')"_s);
        // This key has six characters while the other tables use five. The two meet on the first
        // five, so 41250 leads to 412500.
        db.executeCommitted(u"INSERT INTO TAB_MUNI (ID_MUNIC, NM_MUNIC) VALUES ('412500', 'SAO JOSE DOS PINHAIS')"_s);
        // Each row serves a different lookup: a plain street, a street equal to its district, and
        // a municipality code, 99999, that has no entry in TAB_MUNI. The columns follow the order
        // of the INSERT below.
        const char *ceps[][7] = {
            {"83005000", "RUA", "XV DE NOVEMBRO", "CENTRO", "PR", "41250", "41001"},
            {"83005100", "RUA", "CENTRO", "CENTRO", "PR", "41250", "41001"},
            {"83999000", "AV", "DAS TORRES", "AFONSO PENA", "PR", "99999", "41002"},
        };
        for (const auto &c : ceps) {
            std::vector<db::Value> v;
            for (const char *s : c)
                v.push_back(QString::fromUtf8(s));
            db.executeCommitted(u"INSERT INTO TAB_CEP (NU_CEP, ID_TIPO_LOGR, TE_DESCRICAO_CEP, NM_BAIRRO, SG_UF, "
                                u"ID_MUNI_PREV, ID_PAF) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                                v);
        }
    }
    void TearDown() override { db::Session::unregisterDatabase(db); }

    // Inserts a work that holds the given permit number and returns its key. The commit matters:
    // the rules read through transactions of their own and would not see an uncommitted row.
    int insereObra(const QString &alvara)
    {
        db::Transaction t = db.startTransaction();
        const int id = t.scalar(u"INSERT INTO OBRA (NM_OBRA, ID_ALVARA, DT_ATUALIZACAO) VALUES ('Outra', ?, CURRENT_TIMESTAMP) "
                                u"RETURNING ID_OBRA"_s,
                                {alvara})
                           .toInt();
        t.commit();
        return id;
    }

    vireo::test::TempDir dir;
    db::ConnectionParams params;
    db::Database db;
};

// An owner that passes every rule.
const QVariantMap kResponsavel{
    {u"NU_CEP"_s, u"83005000"_s},      {u"NM_RESPONSAVEL"_s, u"João da Silva"_s}, {u"NM_ENDERECO"_s, u"Rua XV"_s},
    {u"NM_BAIRRO"_s, u"Centro"_s},     {u"NM_CIDADE"_s, u"São José"_s},           {u"CS_UF"_s, u"PR"_s},
    {u"NU_ENDERECO"_s, u"10"_s},       {u"NU_TELEFONE"_s, u"3333-4444"_s},
};

// A complete correspondence address. Its postal code is what switches the correspondence rules on,
// so each corr_ case starts from this map and blanks one other field to reach exactly one message.
const QVariantMap kCorrespondencia{
    {u"NU_CEP_CORR"_s, u"83005100"_s}, {u"NU_ENDERECO_CORR"_s, u"5"_s}, {u"NM_ENDERECO_CORR"_s, u"Rua B"_s},
    {u"NM_CIDADE_CORR"_s, u"Curitiba"_s}, {u"NM_BAIRRO_CORR"_s, u"Batel"_s}, {u"CS_UF_CORR"_s, u"PR"_s},
};

// One owner case: the name becomes part of the test name, mudancas is laid over kResponsavel, and
// mensagem is the text expected. An empty mensagem means that the record passes.
struct Caso
{
    const char *nome;
    QVariantMap mudancas;
    QString mensagem;
};

// Has no database behind it, so the owner rules must be able to decide from the record alone.
class ResponsavelTest : public ::testing::TestWithParam<Caso>
{
};

} // namespace

TEST_P(ResponsavelTest, FirstFailingRule)
{
    // The whole text is compared, not just whether there is one, so a case fails too when a
    // different rule answers first.
    const Caso &c = GetParam();
    EXPECT_EQ(VerificaResponsavel(Registro(com(kResponsavel, c.mudancas))), c.mensagem);
}

// Most cases spoil one field of the valid owner; ordem_nome_antes_do_bairro spoils two to fix
// which rule answers first. For telephones, "3333-4444" has 8 digits and passes, "(41) 3333-4444"
// has 10 and fails, and the fax "333344445" fails with 9. The lambda at the end takes the test
// name from the case, so names must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Regras, ResponsavelTest,
    ::testing::Values(
        Caso{"valido", {}, {}},
        Caso{"cep", {{u"NU_CEP"_s, u""_s}}, u"O CEP de Localização do Proprietário deve ser informado."_s},
        // The postal code is not trimmed: a blank is a value.
        Caso{"cep_branco_nao_e_vazio", {{u"NU_CEP"_s, u" "_s}}, {}},
        Caso{"nome_so_brancos", {{u"NM_RESPONSAVEL"_s, u"   "_s}}, u"O campo NOME do Proprietário deve ser informado."_s},
        Caso{"endereco", {{u"NM_ENDERECO"_s, QVariant()}},
             u"O campo ENDEREÇO da Localização do Proprietário deve ser preenchido."_s},
        Caso{"bairro", {{u"NM_BAIRRO"_s, u" "_s}}, u"O campo BAIRRO da Localização do Proprietário deve ser preenchido."_s},
        Caso{"cidade", {{u"NM_CIDADE"_s, u""_s}}, u"O campo CIDADE da Localização do Proprietário deve ser preenchido."_s},
        Caso{"uf", {{u"CS_UF"_s, u"  "_s}}, u"O campo UF da Localização do Proprietário deve ser preenchido."_s},
        Caso{"numero", {{u"NU_ENDERECO"_s, u""_s}}, u"O campo NUMERO da Localização do Proprietário deve ser preenchido."_s},
        Caso{"ordem_nome_antes_do_bairro", {{u"NM_BAIRRO"_s, u""_s}, {u"NM_RESPONSAVEL"_s, u""_s}},
             u"O campo NOME do Proprietário deve ser informado."_s},
        // Correspondence: optional until its postal code is given.
        Caso{"sem_correspondencia", {{u"NM_ENDERECO_CORR"_s, u""_s}, {u"NM_CIDADE_CORR"_s, u""_s}}, {}},
        Caso{"correspondencia_completa", kCorrespondencia, {}},
        Caso{"corr_numero", com(kCorrespondencia, {{u"NU_ENDERECO_CORR"_s, u" "_s}}),
             u"O campo NUMERO de Correspondência do Proprietário deve ser preenchido."_s},
        Caso{"corr_endereco", com(kCorrespondencia, {{u"NM_ENDERECO_CORR"_s, u""_s}}),
             u"O campo ENDEREÇO de Correspondência do Proprietário deve ser preenchido."_s},
        Caso{"corr_cidade", com(kCorrespondencia, {{u"NM_CIDADE_CORR"_s, u""_s}}),
             u"O campo CIDADE de Correspondência do Proprietário deve ser preenchido."_s},
        Caso{"corr_bairro", com(kCorrespondencia, {{u"NM_BAIRRO_CORR"_s, u""_s}}),
             u"O campo BAIRRO de Correspondência do Proprietário deve ser preenchido."_s},
        Caso{"corr_uf", com(kCorrespondencia, {{u"CS_UF_CORR"_s, u""_s}}),
             u"O campo UF de Correspondência do Proprietário deve ser preenchido."_s},
        // Telephones count digits only.
        Caso{"telefone_com_ddd", {{u"NU_TELEFONE"_s, u"(41) 3333-4444"_s}},
             u"O campo TELEFONE do Proprietário deve ter no máximo 8 algarismos."_s},
        Caso{"fax", {{u"NU_FAX"_s, u"333344445"_s}}, u"O campo FAX do Proprietário deve ter no máximo 8 algarismos."_s}),
    [](const ::testing::TestParamInfo<Caso> &i) { return std::string(i.param.nome); });

namespace {

// A work that passes every rule: a new construction of 80 m² on an empty lot.
const QVariantMap kObra{
    {u"NU_CEP"_s, u"83005000"_s},
    {u"NM_OBRA"_s, u"Residência"_s},
    {u"CS_UF"_s, u"PR"_s},
    {u"NM_BAIRRO"_s, u"Centro"_s},
    {u"NM_CIDADE"_s, u"São José"_s},
    {u"ID_MUNICIPIO"_s, u"41250"_s},
    {u"NM_ENDERECO"_s, u"Rua XV"_s},
    {u"NU_ENDERECO"_s, u"10"_s},
    {u"DT_INICIO"_s, QDateTime(QDate(2026, 3, 2), QTime(0, 0))},
    {u"CS_TIP_OCUP_CONSTR"_s, u"0"_s},
    {u"CS_TIP_CONSTR_CONSTR"_s, u"0"_s},
    {u"VL_AREA_CONSTR"_s, 80.0},
    // A new work holds a blank in the codes it does not use.
    {u"CS_TIP_OCUP_DEMOL"_s, u" "_s},
    {u"CS_TIP_CONSTR_DEMOL"_s, u" "_s},
    {u"CS_TIP_OCUP_ACRES"_s, u" "_s},
    {u"CS_TIP_CONSTR_ACRES"_s, u" "_s},
    {u"CS_TIP_OCUP_REFOR"_s, u" "_s},
    {u"CS_TIP_CONSTR_REFOR"_s, u" "_s},
    {u"VL_AREA_DEMOL"_s, 0.0},
    {u"VL_AREA_ACRES"_s, QVariant()},
    {u"VL_AREA_REFOR"_s, 0.0},
    {u"VL_AREA_EXISTENTE"_s, 0.0},
    {u"NU_UNIDADE"_s, 1},
    {u"NU_PAVIMENTO"_s, 1},
    {u"ID_ALVARA"_s, u""_s},
    {u"NU_TELEFONE"_s, u"3333-4444"_s},
};

// Takes the new construction out of kObra, for cases in which another intervention has to stand
// alone.
const QVariantMap kSemConstrucao{
    {u"CS_TIP_OCUP_CONSTR"_s, u" "_s}, {u"CS_TIP_CONSTR_CONSTR"_s, u" "_s}, {u"VL_AREA_CONSTR"_s, 0.0}};
// This map and the two after it give an intervention both its types but no area. Used alone they
// lead to the message about the missing area; the other cases add an area to get past that rule.
const QVariantMap kReforma{{u"CS_TIP_OCUP_REFOR"_s, u"1"_s}, {u"CS_TIP_CONSTR_REFOR"_s, u"0"_s}};
const QVariantMap kDemolicao{{u"CS_TIP_OCUP_DEMOL"_s, u"0"_s}, {u"CS_TIP_CONSTR_DEMOL"_s, u"1"_s}};
const QVariantMap kAcrescimo{{u"CS_TIP_OCUP_ACRES"_s, u"0"_s}, {u"CS_TIP_CONSTR_ACRES"_s, u"0"_s}};

// Lays the parts over each other from left to right, so a later part wins. In
// mais({kSemConstrucao, kReforma, areas}) the new construction is blanked first, then the
// renovation types and the areas are added; com(kObra, ...) in the test puts the result over the
// valid work.
QVariantMap mais(std::initializer_list<QVariantMap> partes)
{
    QVariantMap r;
    for (const QVariantMap &p : partes)
        r = com(r, p);
    return r;
}

// Like Caso, with the owner's qualification passed to VerificaObra beside the record. The cases
// with 52, 53 and 55 ask for the construction company; those with 51 or an empty qualification do
// not.
struct CasoObra
{
    const char *nome;
    QVariantMap mudancas;
    QString qualificacao;
    QString mensagem;
};

// Joins the database fixture with the case parameter. WithParamInterface is used because
// RegisterDatabase already derives from ::testing::Test, so SetUp builds a new database for every
// case.
class ObraTest : public RegisterDatabase, public ::testing::WithParamInterface<CasoObra>
{
};

} // namespace

TEST_P(ObraTest, FirstFailingRule)
{
    // Gives permit 10/2026 an owner before the rules run. The case alvara_de_outra_obra collides
    // with it, while alvara_novo, with 11/2026, does not.
    insereObra(u"10/2026"_s);
    const CasoObra &c = GetParam();
    // kObra has no ID_OBRA, so the record stands for a new work and any work already holding its
    // permit number is another one.
    EXPECT_EQ(VerificaObra(Registro(com(kObra, c.mudancas)), c.qualificacao), c.mensagem);
}

// Differs from the message of acrescimo_sem_existente by the missing full stop. The texts are
// compared exactly, so the two cannot share one constant.
const QString kSemAreaExistente = u"A Área Existente deve ser informada"_s;

// With 100 existing, demolishing 100 allows the new 80, while demolishing 60 does not. With
// nothing existing and nothing demolished, adding a renovation gets the total-demolition message.
// Renovating or demolishing 60 of 50 is refused. The case nada_informado also has no units and a
// long telephone, which shows that the missing intervention is reported first. In the company
// cases each one supplies one more field than the last, which fixes the order type, CNPJ/CPF,
// name, postal code, district, number. The permit with quotes passes because it is compared as one
// whole value.
INSTANTIATE_TEST_SUITE_P(
    Regras, ObraTest,
    ::testing::Values(
        CasoObra{"valida", {}, u"51"_s, {}},
        CasoObra{"cep", {{u"NU_CEP"_s, u""_s}}, {}, u"O CEP de Localização da Obra deve ser informado."_s},
        CasoObra{"nome", {{u"NM_OBRA"_s, u"  "_s}}, {}, u"O campo NOME da Obra deve ser preenchido."_s},
        CasoObra{"uf", {{u"CS_UF"_s, u""_s}}, {}, u"O campo UF da Localização da Obra deve ser preenchido."_s},
        CasoObra{"bairro", {{u"NM_BAIRRO"_s, u" "_s}}, {}, u"O campo BAIRRO da Localização da Obra deve ser preenchido."_s},
        CasoObra{"cidade", {{u"NM_CIDADE"_s, u""_s}}, {}, u"O campo CIDADE da Localização da Obra deve ser preenchido."_s},
        CasoObra{"outro_municipio", {{u"ID_MUNICIPIO"_s, u"41251"_s}}, {},
                 u"Só é permitido o cadastramento de Obras deste município."_s},
        CasoObra{"municipio_comparado_exato", {{u"ID_MUNICIPIO"_s, u"41250 "_s}}, {},
                 u"Só é permitido o cadastramento de Obras deste município."_s},
        CasoObra{"endereco", {{u"NM_ENDERECO"_s, u""_s}}, {}, u"O campo ENDEREÇO da Localização da Obra deve ser preenchido."_s},
        CasoObra{"numero", {{u"NU_ENDERECO"_s, u" "_s}}, {}, u"O campo NUMERO da Localização da Obra deve ser preenchido."_s},
        CasoObra{"inicio", {{u"DT_INICIO"_s, QVariant()}}, {}, u"Data de Início da Obra deve ser informada."_s},
        CasoObra{"inicio_futuro_permitido", {{u"DT_INICIO"_s, QDateTime::currentDateTime().addYears(1)}}, {}, {}},
        // The four interventions: occupation type, construction type, area.
        CasoObra{"nova_sem_ocupacao", {{u"CS_TIP_OCUP_CONSTR"_s, u" "_s}}, {},
                 u"O Tipo de Ocupação da Construção Nova deve ser informado."_s},
        CasoObra{"nova_sem_construcao", {{u"CS_TIP_CONSTR_CONSTR"_s, u""_s}}, {},
                 u"O Tipo de Construção da Construção Nova deve ser informado."_s},
        CasoObra{"nova_sem_area", {{u"VL_AREA_CONSTR"_s, 0.0}}, {}, u"A Área da Construção Nova deve ser informada."_s},
        CasoObra{"demolicao_so_ocupacao", {{u"CS_TIP_OCUP_DEMOL"_s, u"1"_s}}, {},
                 u"O Tipo de Construção da Demolição deve ser informado."_s},
        CasoObra{"demolicao_so_area", {{u"VL_AREA_DEMOL"_s, 10.0}}, {}, u"O Tipo de Ocupação da Demolição deve ser informado."_s},
        CasoObra{"demolicao_sem_area", kDemolicao, {}, u"A Área da Demolição deve ser informada."_s},
        CasoObra{"acrescimo_sem_ocupacao", {{u"CS_TIP_CONSTR_ACRES"_s, u"0"_s}}, {},
                 u"O Tipo de Ocupação do Acréscimo deve ser informado."_s},
        CasoObra{"acrescimo_sem_construcao", {{u"CS_TIP_OCUP_ACRES"_s, u"0"_s}}, {},
                 u"O Tipo de Construção do Acréscimo deve ser informado."_s},
        CasoObra{"acrescimo_sem_area", kAcrescimo, {}, u"A Área do Acréscimo deve ser informada."_s},
        CasoObra{"acrescimo_sem_existente", com(kAcrescimo, {{u"VL_AREA_ACRES"_s, 20.0}}), {},
                 u"A Área Existente deve ser informada."_s},
        CasoObra{"reforma_sem_ocupacao", {{u"CS_TIP_CONSTR_REFOR"_s, u"1"_s}}, {},
                 u"O Tipo de Ocupação da Reforma deve ser informado."_s},
        CasoObra{"reforma_sem_construcao", {{u"CS_TIP_OCUP_REFOR"_s, u"1"_s}}, {},
                 u"O Tipo de Construção da Reforma deve ser informado."_s},
        CasoObra{"reforma_sem_area", kReforma, {}, u"A Área da Reforma deve ser informada."_s},
        // How the areas fit the existing area.
        CasoObra{"so_reforma_sem_existente", mais({kSemConstrucao, kReforma, {{u"VL_AREA_REFOR"_s, 10.0}}}), {},
                 kSemAreaExistente},
        CasoObra{"demolicao_total_e_reforma", com(kReforma, {{u"VL_AREA_CONSTR"_s, 50.0}, {u"VL_AREA_REFOR"_s, 10.0}}), {},
                 u"Em caso de demolição total, só poderá ser informado Construção Nova"_s},
        CasoObra{"demolicao_total_e_nova", com(kDemolicao, {{u"VL_AREA_EXISTENTE"_s, 100.0}, {u"VL_AREA_DEMOL"_s, 100.0}}),
                 {}, {}},
        CasoObra{"nova_sem_demolicao_total", com(kDemolicao, {{u"VL_AREA_EXISTENTE"_s, 100.0}, {u"VL_AREA_DEMOL"_s, 60.0}}),
                 {}, u"A Construção Nova só pode ser informada se a Área Demolida for igual a Área Existente"_s},
        CasoObra{"reforma_maior_que_existente",
                 mais({kSemConstrucao, kReforma, {{u"VL_AREA_EXISTENTE"_s, 50.0}, {u"VL_AREA_REFOR"_s, 60.0}}}), {},
                 u"A Área Reformada não pode ser maior que a Área Existente"_s},
        CasoObra{"demolicao_maior_que_existente",
                 mais({kSemConstrucao, kDemolicao, {{u"VL_AREA_EXISTENTE"_s, 50.0}, {u"VL_AREA_DEMOL"_s, 60.0}}}), {},
                 u"A Área de Demolição não pode ser maior que a Área Existente"_s},
        CasoObra{"nada_informado", com(kSemConstrucao, {{u"NU_UNIDADE"_s, 0}, {u"NU_TELEFONE"_s, u"(41) 3333-4444"_s}}), {},
                 u"Deve ser informado pelo menos um Tipo de Ocupação com Tipo de Construção e Área."_s},
        CasoObra{"unidades", {{u"NU_UNIDADE"_s, 0}}, {}, u"O número de unidades deve ser informado."_s},
        CasoObra{"unidades_nulas", {{u"NU_UNIDADE"_s, QVariant()}}, {}, u"O número de unidades deve ser informado."_s},
        CasoObra{"pavimentos", {{u"NU_PAVIMENTO"_s, 0}}, {}, u"O número de pavimentos deve ser informado."_s},
        CasoObra{"alvara_de_outra_obra", {{u"ID_ALVARA"_s, u"10/2026"_s}}, {}, u"O Nº do Alvará informado já existe."_s},
        CasoObra{"alvara_novo", {{u"ID_ALVARA"_s, u"11/2026"_s}}, {}, {}},
        CasoObra{"alvara_digitado_com_aspas", {{u"ID_ALVARA"_s, u"10/2026' OR '1'='1"_s}}, {}, {}},
        CasoObra{"telefone", {{u"NU_TELEFONE"_s, u"(41) 3333-4444"_s}}, {},
                 u"O campo TELEFONE da Obra deve ter no máximo 8 algarismos."_s},
        CasoObra{"fax", {{u"NU_FAX"_s, u"123456789"_s}}, {}, u"O campo FAX da Obra deve ter no máximo 8 algarismos."_s},
        // The construction company, unless the owner owns property and work.
        CasoObra{"dono_sem_construtora", {}, u"52"_s,
                 u"O TIPO de Identificação do Responsável pela execução da Obra deve ser informado."_s},
        CasoObra{"construtora_sem_cnpj", {{u"CS_TIP_RESP_SOL"_s, u"1"_s}}, u"53"_s,
                 u"O CNPJ/CPF do Responsável pela execução da Obra deve ser informado."_s},
        CasoObra{"construtora_sem_nome", {{u"CS_TIP_RESP_SOL"_s, u"1"_s}, {u"ID_RESPONSAVEL_SOL"_s, u"11222333000181"_s}},
                 u"55"_s, u"O NOME do Responsável pela execução da Obra deve ser informado."_s},
        CasoObra{"construtora_sem_cep",
                 {{u"CS_TIP_RESP_SOL"_s, u"1"_s}, {u"ID_RESPONSAVEL_SOL"_s, u"11222333000181"_s},
                  {u"NM_RESPONSAVEL_SOL"_s, u"Construtora"_s}},
                 u"52"_s, u"O CEP do Responsável pela execução da Obra deve ser informado."_s},
        CasoObra{"construtora_sem_bairro",
                 {{u"CS_TIP_RESP_SOL"_s, u"1"_s}, {u"ID_RESPONSAVEL_SOL"_s, u"11222333000181"_s},
                  {u"NM_RESPONSAVEL_SOL"_s, u"Construtora"_s}, {u"NU_CEP_SOL"_s, u"83005000"_s}},
                 u"52"_s, u"O BAIRRO do Responsável pela execução da Obra deve ser informado."_s},
        CasoObra{"construtora_sem_numero",
                 {{u"CS_TIP_RESP_SOL"_s, u"1"_s}, {u"ID_RESPONSAVEL_SOL"_s, u"11222333000181"_s},
                  {u"NM_RESPONSAVEL_SOL"_s, u"Construtora"_s}, {u"NU_CEP_SOL"_s, u"83005000"_s},
                  {u"NM_BAIRRO_SOL"_s, u"Centro"_s}},
                 u"52"_s, u"O NUMERO do endereço do Responsável pela execução da Obra deve ser informado."_s},
        // Not trimmed: blanks count as given.
        CasoObra{"construtora_com_brancos",
                 {{u"CS_TIP_RESP_SOL"_s, u"1"_s}, {u"ID_RESPONSAVEL_SOL"_s, u" "_s}, {u"NM_RESPONSAVEL_SOL"_s, u" "_s},
                  {u"NU_CEP_SOL"_s, u" "_s}, {u"NM_BAIRRO_SOL"_s, u" "_s}, {u"NU_ENDERECO_SOL"_s, u" "_s}},
                 u"52"_s, {}},
        CasoObra{"sem_qualificacao_sem_construtora", {}, u""_s, {}}),
    [](const ::testing::TestParamInfo<CasoObra> &i) { return std::string(i.param.nome); });

// A permit number may be held by the record under edit itself, but not by another work. The same
// edited record is checked twice, and only ID_OBRA changes between the checks.
TEST_F(RegisterDatabase, EditedWorkKeepsItsOwnPermitNumber)
{
    const int propria = insereObra(u"10/2026"_s);
    const QVariantMap editada = com(kObra, {{u"ID_ALVARA"_s, u"10/2026"_s}, {u"ID_OBRA"_s, propria}});
    EXPECT_TRUE(VerificaObra(Registro(editada), u"51"_s).isEmpty());
    // With the second work's key the record claims 10/2026, which still belongs to the first work,
    // so the number now counts as taken.
    const int outra = insereObra(u"11/2026"_s);
    EXPECT_EQ(VerificaObra(Registro(com(editada, {{u"ID_OBRA"_s, outra}})), u"51"_s), u"O Nº do Alvará informado já existe."_s);
}

// CriticaObra and CriticaResponsavel return true for a valid record and show nothing; otherwise
// they show the message and return false. The recorder collects what would be shown, and has to
// exist before the first call.
TEST_F(RegisterDatabase, RecordRulesShowTheFirstMessageAsAnError)
{
    kvx::MessageRecorder rec;
    EXPECT_TRUE(CriticaObra(Registro(kObra), u"51"_s));
    EXPECT_TRUE(CriticaResponsavel(Registro(kResponsavel)));
    EXPECT_TRUE(rec.messages().isEmpty());

    // Units and floors are both wrong, yet only the message about units is recorded: one failing
    // record gives one message. That is why two failing calls add up to exactly two.
    EXPECT_FALSE(CriticaObra(Registro(com(kObra, {{u"NU_UNIDADE"_s, 0}, {u"NU_PAVIMENTO"_s, 0}})), u"51"_s));
    EXPECT_FALSE(CriticaResponsavel(Registro(com(kResponsavel, {{u"NU_CEP"_s, u""_s}}))));
    ASSERT_EQ(rec.messages().size(), 2);
    EXPECT_EQ(rec.messages()[0].kind, kvx::MessageKind::Error);
    EXPECT_EQ(rec.messages()[0].text, u"O número de unidades deve ser informado."_s);
    EXPECT_EQ(rec.messages()[1].kind, kvx::MessageKind::Error);
    EXPECT_EQ(rec.messages()[1].text, u"O CEP de Localização do Proprietário deve ser informado."_s);
}

// Runs the same rules on a live data set instead of a map, first on a row in edit and then on a
// new row. In both cases the rules must see values that have been set in the fields but not yet
// posted.
TEST_F(RegisterDatabase, RulesReadTheRowBeingEditedInTheDataSet)
{
    const int existente = insereObra(u"10/2026"_s);
    // Parent of both queries, so they are destroyed when the test body ends, before TearDown
    // unregisters the database.
    QObject janela;
    auto *obras = new kvx::KvxQuery(&janela);
    obras->setDatabase(db);
    obras->setSql(u"SELECT * FROM OBRA"_s);
    obras->setLive(true);
    obras->SetKVXAccessLevel(kvx::qtalFullAccess);
    obras->open();
    // The table holds just the work inserted above, so the open query is already on the row to
    // edit.
    ASSERT_EQ(obras->fieldByName(u"ID_OBRA"_s)->value().toInt(), existente);
    // Editing the work that holds the permit number: it does not collide with itself.
    obras->edit();
    // Fills the row with the valid work but leaves ID_ALVARA alone: kObra has an empty permit
    // number, and writing it would remove the 10/2026 that this check is about.
    for (auto it = kObra.begin(); it != kObra.end(); ++it)
        if (it.key() != u"ID_ALVARA")
            obras->fieldByName(it.key())->setValue(it.value());

    kvx::MessageRecorder rec;
    EXPECT_TRUE(CriticaObra(*obras, u"51"_s));
    // One value is spoiled while the row is still in edit, so the refusal can only come from the
    // field's current, unposted content.
    obras->fieldByName(u"NU_PAVIMENTO"_s)->setValue(0);
    EXPECT_FALSE(CriticaObra(*obras, u"51"_s));
    EXPECT_EQ(obras->state(), db::DataSetState::Edit) << "the user corrects the value and saves again";
    // Gives up the edit, so none of these values reach the table.
    obras->cancel();

    auto *donos = new kvx::KvxQuery(&janela);
    donos->setDatabase(db);
    donos->setSql(u"SELECT * FROM RESPONSAVEL"_s);
    donos->setLive(true);
    donos->SetKVXAccessLevel(kvx::qtalFullAccess);
    donos->open();
    // The new row is checked before it is posted. It starts from the valid owner, with no
    // correspondence postal code set.
    donos->insert();
    for (auto it = kResponsavel.begin(); it != kResponsavel.end(); ++it)
        donos->fieldByName(it.key())->setValue(it.value());
    EXPECT_TRUE(CriticaResponsavel(*donos));
    // Setting just the correspondence postal code turns an accepted owner into a refused one,
    // because the rest of that address is now required; the number is the first field asked for.
    donos->fieldByName(u"NU_CEP_CORR"_s)->setValue(u"83005100"_s);
    EXPECT_FALSE(CriticaResponsavel(*donos));
    // Four calls were made and two texts recorded, one from each refusal, so the accepted calls
    // showed nothing.
    EXPECT_EQ(rec.texts(), (QStringList{u"O número de pavimentos deve ser informado."_s,
                                        u"O campo NUMERO de Correspondência do Proprietário deve ser preenchido."_s}));
}

// An empty return value means success, and the record is filled from two tables: the postal code
// row supplies the address, and its municipality code 41250 leads to the name stored under 412500.
TEST_F(RegisterDatabase, CriticaCepFillsTheRecord)
{
    rCep cep;
    EXPECT_TRUE(CriticaCep(u"83005000"_s, cep).isEmpty());
    EXPECT_EQ(cep.IdTipoLogr, u"RUA"_s);
    EXPECT_EQ(cep.TeDescricaoCep, u"XV DE NOVEMBRO"_s);
    EXPECT_EQ(cep.NmBairro, u"CENTRO"_s);
    EXPECT_EQ(cep.SgUf, u"PR"_s);
    EXPECT_EQ(cep.IdMuniPrev, u"41250"_s);
    EXPECT_EQ(cep.IdPaf, u"41001"_s);
    EXPECT_EQ(cep.NmMunic, u"SAO JOSE DOS PINHAIS"_s);

    // A street that only repeats the district is no street.
    EXPECT_TRUE(CriticaCep(u"83005100"_s, cep).isEmpty());
    // The record still held "XV DE NOVEMBRO" from the call before, so an empty street shows that
    // the field was overwritten and not just skipped.
    EXPECT_TRUE(cep.TeDescricaoCep.isEmpty());
    EXPECT_EQ(cep.NmBairro, u"CENTRO"_s);
}

// The two failures treat the record differently. An unknown municipality is reported after the
// address has been filled in, so the street is there and the municipality name is empty; an
// unknown postal code changes nothing.
TEST_F(RegisterDatabase, CriticaCepMessages)
{
    rCep cep;
    EXPECT_EQ(CriticaCep(u"83999000"_s, cep),
              u"Código do municipio (99999) da tabela de CEP, não encontrado na tabela de Municipio."_s);
    EXPECT_EQ(cep.TeDescricaoCep, u"DAS TORRES"_s);
    EXPECT_TRUE(cep.NmMunic.isEmpty());

    rCep anterior;
    CriticaCep(u"83005000"_s, anterior);
    // A filled copy is passed in, since on an empty record one could not tell whether the failing
    // call had cleared it.
    rCep mesmo = anterior;
    EXPECT_EQ(CriticaCep(u"00000000"_s, mesmo), u"CEP inexistente."_s);
    EXPECT_EQ(mesmo.TeDescricaoCep, anterior.TeDescricaoCep) << "the record is left as it was";
    // The quotes are part of the value looked up; no row has that postal code, so the answer is
    // the same as for any unknown one.
    EXPECT_EQ(CriticaCep(u"8' OR ''='"_s, mesmo), u"CEP inexistente."_s);
}

TEST_F(RegisterDatabase, MunicipalityAndCertificateLookups)
{
    EXPECT_EQ(PegaNomeMunicipio(u"41250"_s), u"SAO JOSE DOS PINHAIS"_s);
    EXPECT_TRUE(PegaNomeMunicipio(u"99999"_s).isEmpty());
    // Only the first five characters of the key count, as a comparison of them: a shorter
    // code is no prefix search, and a quote is a character like any other.
    db.executeCommitted(u"INSERT INTO TAB_MUNI (ID_MUNIC, NM_MUNIC) VALUES ('4125', 'CURTO')"_s);
    // The doubled quote is SQL notation for a single one: the stored key is 41' 9, five characters
    // long, and the lookup below passes it in that form.
    db.executeCommitted(u"INSERT INTO TAB_MUNI (ID_MUNIC, NM_MUNIC) VALUES ('41'' 9', 'ASPA')"_s);
    // Had the code been matched as a prefix, 4125 could also have found 412500; the expected name
    // shows that only the four-character key matches.
    EXPECT_EQ(PegaNomeMunicipio(u"4125"_s), u"CURTO"_s);
    EXPECT_TRUE(PegaNomeMunicipio(u"412"_s).isEmpty());
    EXPECT_EQ(PegaNomeMunicipio(u"41' 9"_s), u"ASPA"_s);
    EXPECT_EQ(PegaNomeMunicipio(u"41250"_s), u"SAO JOSE DOS PINHAIS"_s);
    EXPECT_TRUE(MunicipioValido(u"41250"_s));
    EXPECT_TRUE(MunicipioValido(u"412500"_s)) << "only the first five characters count";
    EXPECT_FALSE(MunicipioValido(u"41251"_s));
    EXPECT_FALSE(MunicipioValido(u"' OR 1=1 --"_s));

    // A new work starts with no certificates, and then gets one of each type. Their numbers
    // differ, 1P and 1T, and both count towards the result of 2.
    const int obra = insereObra(u"12/2026"_s);
    EXPECT_EQ(TemHabitese(obra), 0);
    for (const char *tipo : {"P", "T"})
        db.executeCommitted(u"INSERT INTO HABITESE (ID_OBRA, ID_HABITESE, CS_TIP_HABITESE) VALUES (?, ?, ?)"_s,
                            {obra, u"1"_s + QString::fromLatin1(tipo), QString::fromLatin1(tipo)});
    EXPECT_EQ(TemHabitese(obra), 2);
}

// Replaces the probe for the HTML view with one that returns a chosen state, so each outcome can
// be tested without depending on the machine. Only Disponivel gives true; the flag mostrar decides
// whether a failure is also shown, not what is returned.
TEST(VerificaIE, TellsWhyTheHtmlViewCannotBeUsed)
{
    struct Caso
    {
        EstadoVisualizadorHtml estado;
        bool mostrar;
        bool esperado;
        QString mensagem;
    };
    const Caso casos[] = {
        {EstadoVisualizadorHtml::Disponivel, true, true, {}},
        {EstadoVisualizadorHtml::Ausente, true, false,
         u"O Internet Explorer não está instalado ou a versão é anterior a 3.0.\rInstale ou substitua por uma versão mais "
         u"atual. Caso contrário, as opções de Impressão de Alvará/Habite-se ficarão desabilitadas."_s},
        {EstadoVisualizadorHtml::Inacessivel, true, false,
         u"Para acessar este módulo, é necessário que \ro uauário possuia privilégio de Administrador do Windows."_s},
        {EstadoVisualizadorHtml::Ausente, false, false, {}},
    };
    for (const Caso &c : casos) {
        // The probe refers to the current case by reference, which holds because VerificaIE is
        // called within the same pass of the loop.
        DefineSondaVisualizadorHtml([&] { return c.estado; });
        kvx::MessageRecorder rec;
        EXPECT_EQ(VerificaIE(c.mostrar), c.esperado);
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(rec.messages().isEmpty());
        } else {
            // ASSERT stops the test here if nothing was recorded, as the next lines read the first
            // message. The text is compared character by character, carriage returns included.
            ASSERT_EQ(rec.messages().size(), 1);
            EXPECT_EQ(rec.messages()[0].kind, kvx::MessageKind::Error);
            EXPECT_EQ(rec.messages()[0].text, c.mensagem);
        }
    }
    // Puts an empty probe in place of the last one, which would otherwise outlive the case it
    // refers to and stay in use for later tests in the same process.
    DefineSondaVisualizadorHtml({});
}

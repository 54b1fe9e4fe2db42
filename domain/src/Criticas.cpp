/*
 * Validates the record of a work and of its owner, and looks up postal codes and municipalities in
 * the application's database. Small readers turn the fields of a CamposRegistro into text, numbers
 * and dates; tables of rules then pair a test with a column and the message to give when it fails.
 * A check stops at its first failure and returns that message, and an empty string means the
 * record passed. The order of the tables and of the blocks therefore decides which message the
 * user sees. Lookups join the connection-wide transaction when one is open.
 */
#include "vireo/domain/Criticas.h"

#include "Library.h"
#include "vireo/domain/NumberText.h"
#include "vireo/domain/VireoLib.h"

#include "qor/Clipper.h"

#include <array>

using namespace Qt::StringLiterals;

namespace vireo::domain::VireoLib {

using detail::applicationDatabase;

namespace {

// A typed code compared with a column: as a parameter wide enough for anything a user may
// type, so a long code simply finds nothing.
const QString kParametroTexto = u"CAST(? AS VARCHAR(255))"_s;

QString texto(const CamposRegistro &r, const QString &campo) { return r.valor(campo).toString(); }
// vazio does not trim, so a field holding just blanks counts as filled here, while vazioAparado
// below treats the same field as empty. Swapping one for the other in a rule table changes which
// records pass.
bool vazio(const CamposRegistro &r, const QString &campo) { return texto(r, campo).isEmpty(); }
bool vazioAparado(const CamposRegistro &r, const QString &campo) { return qor::AllTrim(texto(r, campo)).isEmpty(); }
// Type codes are CHAR(1): a new work holds a single blank in them, which reads as empty.
bool codigoVazio(const CamposRegistro &r, const QString &campo) { return qor::RTrim(texto(r, campo)).isEmpty(); }

// A null reads as 0, so an area or a count left blank takes the same path in the rules as one
// typed as zero.
double numero(const CamposRegistro &r, const QString &campo)
{
    const QVariant v = r.valor(campo);
    return db::isNull(v) ? 0.0 : v.toDouble();
}

// A null becomes an invalid QDateTime, which is how CriticaData recognises a missing date.
QDateTime data(const CamposRegistro &r, const QString &campo)
{
    const QVariant v = r.valor(campo);
    return db::isNull(v) ? QDateTime() : v.toDateTime();
}

// One row of a rule table. The test returns true when the field breaks the rule, and the message
// is what the user then reads. Column and message are plain pointers to literals, so a table owns
// nothing and can be static.
struct Regra
{
    bool (*falha)(const CamposRegistro &, const QString &);
    const char16_t *campo;
    const char16_t *mensagem;
};

// The first failing rule's message, or empty.
template <size_t N>
QString primeiraFalha(const CamposRegistro &r, const std::array<Regra, N> &regras)
{
    // Stops at the first failure, so the order of the rows is the order in which the user is led
    // through the fields.
    for (const Regra &regra : regras)
        if (regra.falha(r, QString::fromUtf16(regra.campo)))
            return QString::fromUtf16(regra.mensagem);
    return {};
}

// Counts digits and ignores punctuation: "1234-5678" has 8 and passes, while "(11) 1234-5678" has
// 10 and fails. An empty field has 0 and passes.
bool maisDeOitoDigitos(const CamposRegistro &r, const QString &campo) { return LenSoNumeros(texto(r, campo)) > 8; }

// One intervention of the work: its occupation type, construction type and area.
struct Intervencao
{
    // The first three members name columns; the three after them are the messages for a blank
    // occupation type, a blank construction type and a zero area, in that order.
    const char16_t *ocupacao;
    const char16_t *construcao;
    const char16_t *area;
    const char16_t *semOcupacao;
    const char16_t *semConstrucao;
    const char16_t *semArea;
    bool exigeExistente; // an addition is made to something that exists
};

// The loops in verificaAreas walk this table, but its area comparisons read the columns by name. A
// new row here gets the type and area checks and takes no part in those comparisons until they are
// extended too.
const std::array<Intervencao, 4> kIntervencoes = {{
    {u"CS_TIP_OCUP_CONSTR", u"CS_TIP_CONSTR_CONSTR", u"VL_AREA_CONSTR",
     u"O Tipo de Ocupação da Construção Nova deve ser informado.",
     u"O Tipo de Construção da Construção Nova deve ser informado.", u"A Área da Construção Nova deve ser informada.", false},
    {u"CS_TIP_OCUP_DEMOL", u"CS_TIP_CONSTR_DEMOL", u"VL_AREA_DEMOL", u"O Tipo de Ocupação da Demolição deve ser informado.",
     u"O Tipo de Construção da Demolição deve ser informado.", u"A Área da Demolição deve ser informada.", false},
    {u"CS_TIP_OCUP_ACRES", u"CS_TIP_CONSTR_ACRES", u"VL_AREA_ACRES", u"O Tipo de Ocupação do Acréscimo deve ser informado.",
     u"O Tipo de Construção do Acréscimo deve ser informado.", u"A Área do Acréscimo deve ser informada.", true},
    {u"CS_TIP_OCUP_REFOR", u"CS_TIP_CONSTR_REFOR", u"VL_AREA_REFOR", u"O Tipo de Ocupação da Reforma deve ser informado.",
     u"O Tipo de Construção da Reforma deve ser informado.", u"A Área da Reforma deve ser informada.", false},
}};

// An intervention is given completely or not at all. With both types blank and area 0 it is not
// part of the work and passes; with an occupation type and an area of 50 but no construction type,
// the answer is semConstrucao.
QString verificaIntervencao(const CamposRegistro &r, const Intervencao &i)
{
    const QString ocupacao = QString::fromUtf16(i.ocupacao);
    const QString construcao = QString::fromUtf16(i.construcao);
    const QString area = QString::fromUtf16(i.area);
    // This test has to come first: without it, a work would need all four interventions filled in.
    if (codigoVazio(r, ocupacao) && codigoVazio(r, construcao) && numero(r, area) == 0)
        return {};
    if (codigoVazio(r, ocupacao))
        return QString::fromUtf16(i.semOcupacao);
    if (codigoVazio(r, construcao))
        return QString::fromUtf16(i.semConstrucao);
    if (numero(r, area) == 0)
        return QString::fromUtf16(i.semArea);
    return {};
}

// Rules 10 to 19: the four interventions and how their areas fit the existing area.
QString verificaAreas(const CamposRegistro &r)
{
    // Each intervention must be complete in itself before the areas are compared, so the
    // comparisons below can rely on a nonzero area having both its types.
    for (const Intervencao &i : kIntervencoes) {
        QString m = verificaIntervencao(r, i);
        if (!m.isEmpty())
            return m;
        // Needed besides the similar test after the loop, which is skipped when there is new
        // construction: a new area of 80 with an addition of 30 and nothing existing is refused
        // here.
        if (i.exigeExistente && numero(r, QString::fromUtf16(i.area)) != 0 && numero(r, u"VL_AREA_EXISTENTE"_s) == 0)
            return u"A Área Existente deve ser informada."_s;
    }

    const double existente = numero(r, u"VL_AREA_EXISTENTE"_s);
    const double constr = numero(r, u"VL_AREA_CONSTR"_s);
    const double demol = numero(r, u"VL_AREA_DEMOL"_s);
    const double acres = numero(r, u"VL_AREA_ACRES"_s);
    const double refor = numero(r, u"VL_AREA_REFOR"_s);
    // An addition without an existing area has already returned from the loop, so at this point a
    // demolition or a refurbishment is what triggers the message.
    if (existente == 0 && constr == 0 && (demol != 0 || acres != 0 || refor != 0))
        return u"A Área Existente deve ser informada"_s;
    // Equal areas mean nothing is left standing to extend or refurbish: existing 100, demolished
    // 100 and refurbished 20 is refused.
    if (existente == demol && (acres != 0 || refor != 0))
        return u"Em caso de demolição total, só poderá ser informado Construção Nova"_s;
    // New construction needs a cleared site. Existing 100, demolished 100 and new 80 passes, as
    // does an empty site with 0 and 0; existing 100 and demolished 40 is refused.
    if (constr > 0 && existente != demol)
        return u"A Construção Nova só pode ser informada se a Área Demolida for igual a Área Existente"_s;
    if (refor > 0 && existente < refor)
        return u"A Área Reformada não pode ser maior que a Área Existente"_s;
    // Comes after the new construction rule, so existing 100, demolished 120 and new 80 gets that
    // rule's message, and this one answers when there is no new area.
    if (existente < demol)
        return u"A Área de Demolição não pode ser maior que a Área Existente"_s;

    // With the types of all four interventions blank, the loop above has already made sure their
    // areas are 0. The existing area is then what decides: a record with an existing area and no
    // intervention passes, one with nothing at all is refused.
    bool semTipos = true;
    for (const Intervencao &i : kIntervencoes)
        semTipos = semTipos && codigoVazio(r, QString::fromUtf16(i.ocupacao)) && codigoVazio(r, QString::fromUtf16(i.construcao));
    if (semTipos && constr == 0 && demol == 0 && acres == 0 && refor == 0 && existente == 0)
        return u"Deve ser informado pelo menos um Tipo de Ocupação com Tipo de Construção e Área."_s;
    return {};
}

// Another work already holds the permit number; an edited work does not collide with itself.
bool alvaraRepetido(const CamposRegistro &r)
{
    // The number is compared as it was typed, without trimming. The caller skips this query for an
    // empty number, so works without a permit do not collide with one another.
    const QString alvara = texto(r, u"ID_ALVARA"_s);
    const QVariant idObra = r.valor(u"ID_OBRA"_s);
    QString sql = u"SELECT ID_ALVARA FROM OBRA WHERE ID_ALVARA = "_s + kParametroTexto;
    // The values must stay in the order of the question marks in the statement: the permit first,
    // then the work's own key.
    std::vector<db::Value> params{alvara};
    // A new work has no key yet, so there is no row of its own to leave out.
    if (!db::isNull(idObra)) {
        sql += u" AND ID_OBRA <> ?"_s;
        params.push_back(detail::asInt32(idObra));
    }
    db::Database db = applicationDatabase();
    return db.autoRun([&](db::Transaction &t) {
        db::Statement s = db.prepare(t, sql);
        s.setParams(params);
        s.execute(t);
        // One fetched row is enough to answer, so the rest of the result is not read and the
        // cursor is closed by hand.
        const bool achou = s.fetch();
        s.closeCursor();
        return achou;
    });
}

// VerificaObra applies these rules last, and just for some qualifications. They use vazio, so a
// value made of blanks is accepted.
const std::array<Regra, 6> kConstrutora = {{
    {vazio, u"CS_TIP_RESP_SOL", u"O TIPO de Identificação do Responsável pela execução da Obra deve ser informado."},
    {vazio, u"ID_RESPONSAVEL_SOL", u"O CNPJ/CPF do Responsável pela execução da Obra deve ser informado."},
    {vazio, u"NM_RESPONSAVEL_SOL", u"O NOME do Responsável pela execução da Obra deve ser informado."},
    {vazio, u"NU_CEP_SOL", u"O CEP do Responsável pela execução da Obra deve ser informado."},
    {vazio, u"NM_BAIRRO_SOL", u"O BAIRRO do Responsável pela execução da Obra deve ser informado."},
    {vazio, u"NU_ENDERECO_SOL", u"O NUMERO do endereço do Responsável pela execução da Obra deve ser informado."},
}};

// The rows of a lookup. Inside the connection-wide transaction it reads there; otherwise in a
// read-only transaction, which starts and ends without writing to the database (a read-write
// one costs a write at its commit, several times the lookup itself).
std::vector<db::Row> leitura(const QString &sql, const std::vector<db::Value> &params)
{
    db::Database db = applicationDatabase();
    // Reading through the open transaction lets a lookup see rows that the same transaction has
    // changed but not yet committed.
    if (db.inWork()) {
        db::Transaction t = db.work();
        return t.queryAll(sql, params);
    }
    return db.queryAll(sql, params);
}

// First column of the first row of a lookup with one text parameter, or null (read as above).
db::Value consulta(const QString &sql, const db::Value &param)
{
    db::Database db = applicationDatabase();
    if (db.inWork()) {
        db::Transaction t = db.work();
        return t.scalar(sql, {param});
    }
    return db.scalar(sql, {param});
}

} // namespace

// Checks the owner's location, then the correspondence address, then the phone numbers, and
// returns the first message found. A later group runs only while the message is still empty.
QString VerificaResponsavel(const CamposRegistro &r)
{
    static const std::array<Regra, 7> localizacao = {{
        {vazio, u"NU_CEP", u"O CEP de Localização do Proprietário deve ser informado."},
        {vazioAparado, u"NM_RESPONSAVEL", u"O campo NOME do Proprietário deve ser informado."},
        {vazioAparado, u"NM_ENDERECO", u"O campo ENDEREÇO da Localização do Proprietário deve ser preenchido."},
        {vazioAparado, u"NM_BAIRRO", u"O campo BAIRRO da Localização do Proprietário deve ser preenchido."},
        {vazioAparado, u"NM_CIDADE", u"O campo CIDADE da Localização do Proprietário deve ser preenchido."},
        {vazioAparado, u"CS_UF", u"O campo UF da Localização do Proprietário deve ser preenchido."},
        {vazioAparado, u"NU_ENDERECO", u"O campo NUMERO da Localização do Proprietário deve ser preenchido."},
    }};
    // A correspondence address is optional; once its postal code is given, the rest is required.
    static const std::array<Regra, 5> correspondencia = {{
        {vazioAparado, u"NU_ENDERECO_CORR", u"O campo NUMERO de Correspondência do Proprietário deve ser preenchido."},
        {vazioAparado, u"NM_ENDERECO_CORR", u"O campo ENDEREÇO de Correspondência do Proprietário deve ser preenchido."},
        {vazioAparado, u"NM_CIDADE_CORR", u"O campo CIDADE de Correspondência do Proprietário deve ser preenchido."},
        {vazioAparado, u"NM_BAIRRO_CORR", u"O campo BAIRRO de Correspondência do Proprietário deve ser preenchido."},
        {vazioAparado, u"CS_UF_CORR", u"O campo UF de Correspondência do Proprietário deve ser preenchido."},
    }};
    // These rules limit the length and do not require a number: an empty telephone or fax passes.
    static const std::array<Regra, 2> telefones = {{
        {maisDeOitoDigitos, u"NU_TELEFONE", u"O campo TELEFONE do Proprietário deve ter no máximo 8 algarismos."},
        {maisDeOitoDigitos, u"NU_FAX", u"O campo FAX do Proprietário deve ter no máximo 8 algarismos."},
    }};

    QString m = primeiraFalha(r, localizacao);
    if (m.isEmpty() && !vazio(r, u"NU_CEP_CORR"_s))
        m = primeiraFalha(r, correspondencia);
    if (m.isEmpty())
        m = primeiraFalha(r, telefones);
    return m;
}

// Runs the checks on the record alone and the permit query near the end, so most faulty records
// are refused before that query. The qualification is passed in by the caller because it decides
// whether the data of the party carrying out the work is required.
QString VerificaObra(const CamposRegistro &r, const QString &qualificacao)
{
    const TRegPrefeitura prefeitura = PegaDadosPrefeitura();

    static const std::array<Regra, 5> inicio = {{
        {vazio, u"NU_CEP", u"O CEP de Localização da Obra deve ser informado."},
        {vazioAparado, u"NM_OBRA", u"O campo NOME da Obra deve ser preenchido."},
        {vazioAparado, u"CS_UF", u"O campo UF da Localização da Obra deve ser preenchido."},
        {vazioAparado, u"NM_BAIRRO", u"O campo BAIRRO da Localização da Obra deve ser preenchido."},
        {vazioAparado, u"NM_CIDADE", u"O campo CIDADE da Localização da Obra deve ser preenchido."},
    }};
    // Kept apart from the first table because the municipality is checked in between: a work in
    // another municipality is refused before its street and number are asked for.
    static const std::array<Regra, 2> endereco = {{
        {vazioAparado, u"NM_ENDERECO", u"O campo ENDEREÇO da Localização da Obra deve ser preenchido."},
        {vazioAparado, u"NU_ENDERECO", u"O campo NUMERO da Localização da Obra deve ser preenchido."},
    }};
    static const std::array<Regra, 2> telefones = {{
        {maisDeOitoDigitos, u"NU_TELEFONE", u"O campo TELEFONE da Obra deve ter no máximo 8 algarismos."},
        {maisDeOitoDigitos, u"NU_FAX", u"O campo FAX da Obra deve ter no máximo 8 algarismos."},
    }};

    QString m = primeiraFalha(r, inicio);
    if (!m.isEmpty())
        return m;
    // The codes are compared as exact text, so a difference in length or padding counts as another
    // municipality.
    if (texto(r, u"ID_MUNICIPIO"_s) != prefeitura.IdMunicipio)
        return u"Só é permitido o cadastramento de Obras deste município."_s;
    m = primeiraFalha(r, endereco);
    if (!m.isEmpty())
        return m;
    // With no earliest date and future dates allowed, the one thing this call can refuse is a
    // missing date.
    m = CriticaData(u"Data de Início da Obra"_s, data(r, u"DT_INICIO"_s), QDateTime(), true, true);
    if (!m.isEmpty())
        return m;
    m = verificaAreas(r);
    if (!m.isEmpty())
        return m;
    // A blank count reads as 0 and is refused along with a typed zero.
    if (numero(r, u"NU_UNIDADE"_s) < 1)
        return u"O número de unidades deve ser informado."_s;
    if (numero(r, u"NU_PAVIMENTO"_s) < 1)
        return u"O número de pavimentos deve ser informado."_s;
    if (!vazio(r, u"ID_ALVARA"_s) && alvaraRepetido(r))
        return u"O Nº do Alvará informado já existe."_s;
    m = primeiraFalha(r, telefones);
    if (!m.isEmpty())
        return m;
    // An empty qualification also skips the builder's rules, so a caller that does not know it
    // gets the checks on the work alone.
    if (!qualificacao.isEmpty() && qualificacao != u"51"_s)
        return primeiraFalha(r, kConstrutora);
    return {};
}

// Tests in a fixed order: future date, earliest date, then missing date. An invalid minima
// switches the second test off. The legend opens the message, so it has to read as the subject of
// the sentence.
QString CriticaData(const QString &legenda, const QDateTime &data, const QDateTime &minima, bool obrigatoria,
                    bool futuraPermitida)
{
    const bool temData = data.isValid();
    // The comparison is with the current moment and not the current day, so a time later today
    // already counts as future.
    if (temData && data > QDateTime::currentDateTime() && !futuraPermitida)
        return legenda + u" não pode ser futura."_s;
    // An empty date counts as the zero date, earlier than any earliest date.
    if (minima.isValid() && (!temData || data < minima))
        return legenda + u" deve ser posterior a "_s + minima.toString(u"dd/MM/yyyy"_s) + u'.';
    // Reached with a missing date just when there is no earliest date, since the test above has
    // otherwise answered already.
    if (!temData && obrigatoria)
        return legenda + u" deve ser informada."_s;
    return {};
}

// Fills cep from the first row found for the code. An unknown code leaves cep untouched, but an
// unknown municipality is noticed after the fields are set, so callers must go by the returned
// message and not by whether cep has content.
QString CriticaCep(const QString &codigo, rCep &cep)
{
    const std::vector<db::Row> rows = leitura(u"SELECT ID_TIPO_LOGR, TE_DESCRICAO_CEP, "
                                               "NM_BAIRRO, SG_UF, ID_MUNI_PREV, ID_PAF "
                                               "FROM TAB_CEP "
                                               "WHERE NU_CEP = "_s
                                                  + kParametroTexto,
                                              {codigo});
    if (rows.empty())
        return u"CEP inexistente."_s;

    // Columns are read by position, so this block and the column list of the SELECT must change
    // together.
    const db::Row &r = rows.front();
    cep.IdTipoLogr = r[0].toString();
    cep.NmBairro = r[2].toString();
    const QString rua = r[1].toString();
    // Where the table repeats the neighbourhood as the street description, the street is left
    // empty so that it is not shown as an address.
    cep.TeDescricaoCep = rua == cep.NmBairro ? QString() : rua;
    cep.SgUf = r[3].toString();
    cep.IdMuniPrev = r[4].toString();
    cep.IdPaf = r[5].toString();
    // The name comes from a second lookup, and an empty result is taken as a missing municipality.
    cep.NmMunic = PegaNomeMunicipio(cep.IdMuniPrev);
    if (cep.NmMunic.isEmpty())
        return u"Código do municipio ("_s + cep.IdMuniPrev +
               u") da tabela de CEP, não encontrado na tabela de Municipio."_s;
    return {};
}

QString PegaNomeMunicipio(const QString &codigo)
{
    // STARTING WITH reaches the row by the key; the comparison of the first five characters
    // keeps exactly the rows that comparison alone would find (a shorter code matches only
    // an equally short key).
    const std::vector<db::Row> rows =
        leitura(u"SELECT NM_MUNIC FROM TAB_MUNI WHERE ID_MUNIC STARTING WITH "_s + kParametroTexto
                    + u" AND SUBSTR(ID_MUNIC, 1, 5) = "_s + kParametroTexto,
                {codigo, codigo});
    return rows.empty() ? QString() : rows.front().front().toString();
}

// Looks in the postal code table, so a municipality is valid when at least one postal code refers
// to it. The code is cut to five characters first: "1234567" is looked up as "12345".
bool MunicipioValido(const QString &codigo)
{
    return !db::isNull(
        consulta(u"SELECT ID_MUNI_PREV FROM TAB_CEP WHERE ID_MUNI_PREV = "_s + kParametroTexto, codigo.left(5)));
}

// Returns the number of rows for the work, so 0 means none and callers may use it as a condition.
int TemHabitese(int idObra)
{
    return detail::asInt32(consulta(u"SELECT COUNT(*) FROM HABITESE WHERE ID_OBRA = ?"_s, idObra));
}

} // namespace vireo::domain::VireoLib

/*
 * Fills a database with an invented two-year register of building works. The streets come from the
 * sample postal table; the registration days, builders and owners are drawn first, then permit
 * dates, which are sorted and numbered before any work is written. Writing a work returns its key,
 * which its owner link and, later, its certificates need; the certificates wait until all works
 * are stored, so that they can be numbered by date. One random generator serves all these steps,
 * so an added or moved draw changes everything after it. The rows share a single transaction, and
 * the number generators are advanced just before it is committed.
 */
#include "vireo/domain/RegistroExemplo.h"
#include "SampleRng.h"

#include "qor/CritMatricula.h"

#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/ReferenceData.h"
#include "vireo/db/WallClock.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QStringList>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vireo::domain {

namespace {

using Rng = detail::SampleRng;

using Campos = QHash<QString, db::Value>;

// One prepared INSERT of fixed columns; a column left out of a row is written as null.
class Insercao
{
public:
    // Keeps a reference to the transaction, which must outlive the object. Table and column names
    // are pasted into the SQL, so they have to be fixed identifiers, while the values travel as
    // parameters: columns A and B give "(A, B) VALUES (?, ?)".
    Insercao(db::Database &db, db::Transaction &tr, const QString &tabela, const QStringList &colunas,
             const QString &retorno = QString())
        : m_tr(tr), m_colunas(colunas)
    {
        QString sql = u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(tabela, colunas.join(u", "_s),
                                                                 QStringList(colunas.size(), u"?"_s).join(u", "_s));
        // Lets the insert hand back a value the database assigned, such as a new key.
        if (!retorno.isEmpty())
            sql += u" RETURNING "_s + retorno;
        m_st = db.prepare(tr, sql);
    }
    // Writes one row and returns the column named by the RETURNING clause, or an empty value when
    // the statement has none.
    db::Value grava(const Campos &campos)
    {
        std::vector<db::Value> v;
        v.reserve(size_t(m_colunas.size()));
        // Parameters follow the declared column order, not the order of the hash. A field whose
        // name is missing from the declared columns is dropped without an error, so a new field
        // has to be added in both places.
        for (const QString &c : m_colunas)
            v.push_back(campos.value(c));
        m_st.setParams(std::move(v));
        m_st.execute(m_tr);
        // An insert without RETURNING yields no columns, so there is nothing to fetch.
        if (m_st.columnCount() == 0 || !m_st.fetch())
            return {};
        return m_st.value(0);
    }

private:
    db::Transaction &m_tr;
    QStringList m_colunas;
    db::Statement m_st;
};

QDateTime dia(const QDate &d) { return db::wallClock(d, QTime(0, 0)); }

// Nine random digits followed by the check digits computed from them.
QString cpf(Rng &rng)
{
    QString base;
    // Draws again while all nine digits are the same, as in 111111111: such numbers satisfy the
    // check-digit sum but are conventionally rejected as invalid.
    do
        base = rng.digits(9);
    while (base.count(base[0]) == base.size());
    return base + qor::TCritMatricula::CalcCpf(base);
}

QString cnpj(Rng &rng)
{
    // The range starts at 10000000, so the root has eight digits without padding. The branch
    // number 0001, by convention the head office, brings the base to the twelve digits the check
    // digits are computed from.
    const QString base = QString::number(rng.between(10000000, 99999999)) + u"0001"_s;
    return base + qor::TCritMatricula::CalcCNPJ(base);
}

// Overwrites the flag it is given and takes both given names from the matching list, so the result
// agrees in gender.
QString pessoa(Rng &rng, bool &feminino)
{
    feminino = rng.chance(40);
    QString nome = rng.pick(ReferenceData::prenomes(feminino));
    if (rng.chance(30))
        nome += u' ' + rng.pick(ReferenceData::prenomes(feminino));
    // Both surnames are drawn before it is decided whether the second is used. An equal pair is
    // written once, so no one is called "Lima Lima".
    const QString meio = rng.pick(ReferenceData::sobrenomes());
    const QString fim = rng.pick(ReferenceData::sobrenomes());
    nome += u' ' + meio;
    if (fim != meio && rng.chance(70))
        nome += u' ' + fim;
    return nome.left(55);
}

// Drops the particle of a compound surname: "Ana dos Reis" gives "Reis".
QString ultimoSobrenome(const QString &nome) { return nome.section(u' ', -1); }

QString empresa(Rng &rng, const QString &ramo)
{
    static const QStringList sufixos{u"Ltda."_s, u"Ltda. ME"_s, u"S.A."_s, u"Eireli"_s, u"e Filhos Ltda."_s};
    const QString s = rng.pick(ReferenceData::sobrenomes());
    // Half of the names join two families, as in "Construtora Lima & Reis Ltda."; the second loses
    // its particle, the first keeps it.
    QString nome = rng.chance(50) ? ramo + u' ' + s : ramo + u' ' + s + u" & "_s + ultimoSobrenome(rng.pick(ReferenceData::sobrenomes()));
    return (nome + u' ' + rng.pick(sufixos)).left(55);
}

// A mail address made of the name's plain letters.
QString email(const QString &nome, const QString &dominio)
{
    QString s;
    // Takes the first word and the last one: "João Pedro da Silva" starts as "João.Silva" and ends
    // as "joao.silva".
    for (const QChar c : nome.section(u' ', 0, 0) + u'.' + ultimoSobrenome(nome)) {
        // Canonical decomposition splits "ã" into "a" and a combining tilde, so the first
        // character is the bare letter. Characters that are neither a letter nor the dot are left
        // out.
        const QString plain = QString(c).normalized(QString::NormalizationForm_D);
        if (plain[0].isLetter() || plain[0] == u'.')
            s += plain[0].toLower();
    }
    return (s + u'@' + dominio).left(60);
}

// An address borrowed from the postal table. The pointer does not own its row, so the table has to
// outlive the address.
struct Endereco
{
    const CepRow *cep = nullptr;
    QString cidade;
    QString numero;
};

// The plan of one work, filled in over several passes before its row exists, because permit
// numbers depend on the dates of the whole list.
struct Obra
{
    QDate registro;
    QDate alvara;     // null: no permit yet
    QDate inicio;
    // An index and not a pointer, because the list of owners still grows while works are being
    // added to it.
    int dono = 0;     // index into the owners
    QString qualificacao;
    // The area a certificate can cover: what is built, added or renovated, without any existing or
    // demolished part.
    double areaCertificavel = 0;
    struct Habitese
    {
        QDate data;
        // 'P' for a partial certificate, 'T' for the total one. A total is the last entry of its
        // work, and the status and end date are read from there.
        char tipo;
        double area;
        QString numero;
    };
    std::vector<Habitese> habiteses;
    QString numeroAlvara;
    // The latest of the registration, permit and certificate days. It decides whether the work
    // counts as exported.
    QDate ultimaAlteracao;
    // Zero until the row is inserted; the certificates, written later, refer to it.
    int id = 0;
};

// What the works still need to know about an owner once the owner's row is written.
struct Responsavel
{
    QString id;
    QString tipo; // "1" CNPJ, "3" CPF
    QString nome;
};

} // namespace

// Generates the register up to the reference day and returns the number of rows by kind. It needs
// at least one named street in the principal municipality, and the reference data should already
// be loaded if the addresses are to be found in the postal table.
ResumoExemplo RegistroExemplo::grava(db::Database &db, int obras, const QString &usuario, const QDate &referencia,
                                     std::uint32_t semente)
{
    Rng rng(semente);
    const Municipio &principal = ReferenceData::municipioPrincipal();
    const QString codigoPrincipal = principal.idMunic.left(5);
    // The postal rows carry a five-digit municipality code but no town name, so the names are
    // looked up here.
    QHash<QString, QString> cidades;
    for (const Municipio &m : ReferenceData::municipios())
        cidades.insert(m.idMunic.left(5), m.nmMunic);

    // Streets with a name (the towns' general codes have none).
    const std::vector<CepRow> ceps = ReferenceData::amostraCep();
    // These point into the table above, which is constant and lives until the function returns.
    std::vector<const CepRow *> ruasPrincipal, ruasTodas;
    for (const CepRow &c : ceps) {
        if (c.teDescricaoCep.isEmpty())
            continue;
        ruasTodas.push_back(&c);
        if (c.idMuniPrev == codigoPrincipal)
            ruasPrincipal.push_back(&c);
    }
    // With true the street lies in the principal municipality; with false it may be in any town
    // that has streets, including that one.
    const auto endereco = [&](bool daCidade) {
        const auto &ruas = daCidade ? ruasPrincipal : ruasTodas;
        Endereco e;
        e.cep = ruas[size_t(rng.below(int(ruas.size())))];
        e.cidade = cidades.value(e.cep->idMuniPrev);
        e.numero = QString::number(rng.chance(10) ? rng.between(1000, 4999) : rng.between(10, 999));
        return e;
    };
    // The suffix selects the group of columns: an empty one fills NM_ENDERECO and its companions,
    // "_SOL" fills NM_ENDERECO_SOL and so on. Texts are cut to a fixed length per column, and the
    // complement is left to the caller.
    const auto poeEndereco = [](Campos &c, const Endereco &e, const QString &sufixo, bool comCidade) {
        c.insert(u"ID_TIPO_LGDR"_s + sufixo, e.cep->idTipoLogr.left(10));
        c.insert(u"NM_ENDERECO"_s + sufixo, e.cep->teDescricaoCep.left(55));
        c.insert(u"NU_ENDERECO"_s + sufixo, e.numero);
        c.insert(u"NM_BAIRRO"_s + sufixo, e.cep->nmBairro.left(20));
        c.insert(u"NU_CEP"_s + sufixo, e.cep->nuCep);
        c.insert(u"ID_MUNICIPIO"_s + sufixo, e.cep->idMuniPrev);
        if (comCidade)
            c.insert(u"NM_CIDADE"_s + sufixo, e.cidade.left(30));
        c.insert(u"CS_UF"_s + sufixo, e.cep->sgUf);
    };
    const QString ddd = u"43"_s;
    // Eight digits with a first digit of at least 3, so the number never starts with a zero.
    const auto telefone = [&] { return QString::number(rng.between(3, 9)) + rng.digits(7); };

    db::Transaction tr = db.startTransaction();
    ResumoExemplo resumo;

    // The city hall, numbering permits and certificates from the generators.
    {
        Insercao ins(db, tr, u"PREFEITURA"_s,
                     {u"ID_PREFEITURA"_s, u"CODIGO"_s, u"NM_PREFEITURA"_s, u"ID_DEPARTAMENTO"_s, u"NM_ENDERECO"_s,
                      u"NU_ENDERECO"_s, u"COMPL_ENDERECO"_s, u"NM_BAIRRO"_s, u"NU_CEP"_s, u"ID_MUNICIPIO"_s,
                      u"NM_CIDADE"_s, u"CS_UF"_s, u"NU_TELEFONE"_s, u"TE_EMAIL"_s, u"CS_SEQ_ALVARA"_s,
                      u"CS_SEQ_HABITESE"_s});
        // The streets come from the postal table's default seed, not from the seed given here, so
        // the city hall keeps its address from one sample to another.
        const CepRow *sede = ruasPrincipal.front();
        ins.grava({{u"ID_PREFEITURA"_s, cnpj(rng)},
                   {u"CODIGO"_s, codigoPrincipal},
                   {u"NM_PREFEITURA"_s, (u"Prefeitura Municipal de "_s + principal.nmMunic).left(55)},
                   {u"ID_DEPARTAMENTO"_s, u"Secretaria Municipal de Obras e Urbanismo"_s},
                   {u"NM_ENDERECO"_s, (sede->idTipoLogr + u' ' + sede->teDescricaoCep).left(55)},
                   {u"NU_ENDERECO"_s, u"100"_s},
                   {u"COMPL_ENDERECO"_s, QString()},
                   {u"NM_BAIRRO"_s, sede->nmBairro.left(20)},
                   {u"NU_CEP"_s, sede->nuCep},
                   {u"ID_MUNICIPIO"_s, codigoPrincipal},
                   {u"NM_CIDADE"_s, principal.nmMunic.left(30)},
                   {u"CS_UF"_s, sede->sgUf},
                   {u"NU_TELEFONE"_s, ddd + u"35121000"_s},
                   {u"TE_EMAIL"_s, u"obras@prefeitura.exemplo.gov.br"_s},
                   {u"CS_SEQ_ALVARA"_s, u"T"_s},
                   {u"CS_SEQ_HABITESE"_s, u"T"_s}});
    }

    // The works' days first, oldest first, so that keys follow the calendar.
    const QDate inicioPeriodo = referencia.addDays(-729);
    // Offsets from the first day of the period: 0 is 729 days before the reference day and 729 is
    // the reference day itself, so no work is registered in the future.
    std::vector<int> dias;
    for (int i = 0; i < obras; ++i)
        dias.push_back(rng.below(730));
    std::sort(dias.begin(), dias.end());

    // Builders, who answer for the works their owners do not build themselves.
    struct Construtora
    {
        QString id, nome;
        Endereco endereco;
    };
    // Builders get no owner row of their own; their data is copied into the "_SOL" columns of the
    // works they answer for.
    std::vector<Construtora> construtoras;
    for (int i = 0; i < 12; ++i)
        construtoras.push_back({cnpj(rng), empresa(rng, rng.chance(60) ? u"Construtora"_s : u"Engenharia e Construções"_s),
                                endereco(rng.chance(70))});

    std::vector<Responsavel> donos;
    std::vector<Obra> lista;
    Insercao insDono(db, tr, u"RESPONSAVEL"_s,
                     {u"ID_RESPONSAVEL"_s, u"CS_TIP_RESP"_s, u"NM_RESPONSAVEL"_s, u"ID_TIPO_LGDR"_s, u"NM_ENDERECO"_s,
                      u"NU_ENDERECO"_s, u"COMPL_ENDERECO"_s, u"NM_BAIRRO"_s, u"NU_CEP"_s, u"ID_MUNICIPIO"_s,
                      u"NM_CIDADE"_s, u"CS_UF"_s, u"ID_TIPO_LGDR_CORR"_s, u"NM_ENDERECO_CORR"_s,
                      u"NU_ENDERECO_CORR"_s, u"NM_BAIRRO_CORR"_s, u"NU_CEP_CORR"_s, u"ID_MUNICIPIO_CORR"_s,
                      u"NM_CIDADE_CORR"_s, u"CS_UF_CORR"_s, u"NU_DDD_TEL"_s, u"NU_TELEFONE"_s, u"TE_EMAIL"_s,
                      u"DT_ATUALIZACAO"_s});
    // Identifiers already given out, so that no two owner rows share one.
    QHash<QString, int> usados;
    for (int i = 0; i < obras; ++i) {
        Obra o;
        o.registro = inicioPeriodo.addDays(dias[size_t(i)]);
        const int q = rng.below(100);
        // Of 100 draws, 70 give "51", 15 give "52", 10 give "53" and 5 give "55"; a draw of 90,
        // for example, is past 85 and below 95 and gives "53".
        o.qualificacao = q < 70 ? u"51"_s : q < 85 ? u"52"_s : q < 95 ? u"53"_s : u"55"_s;
        // Builders and developers are companies by definition here, and a few other owners are
        // too. The chance is drawn just for those others.
        const bool juridica = o.qualificacao == u"53"_s || o.qualificacao == u"55"_s || rng.chance(8);
        // Some people build twice.
        if (!juridica && !donos.empty() && rng.chance(12)) {
            // Only a person is reused. If the draw hits a company, the code falls through and
            // creates a new owner.
            const int d = rng.below(int(donos.size()));
            if (donos[size_t(d)].tipo == u"3"_s) {
                o.dono = d;
                lista.push_back(o);
                // The work has already been added with its existing owner, so no second owner row
                // may be written.
                continue;
            }
        }
        Responsavel r;
        bool feminino = false;
        // Drawn again until the number is new.
        do
            r.id = juridica ? cnpj(rng) : cpf(rng);
        while (usados.contains(r.id));
        r.tipo = juridica ? u"1"_s : u"3"_s;
        r.nome = juridica ? empresa(rng, o.qualificacao == u"55"_s ? u"Incorporadora"_s : u"Construtora"_s)
                          : pessoa(rng, feminino);
        usados.insert(r.id, int(donos.size()));
        // Fields not set in this row, such as the mail or the correspondence address, are written
        // as null by the insert.
        Campos c{{u"ID_RESPONSAVEL"_s, r.id}, {u"CS_TIP_RESP"_s, r.tipo}, {u"NM_RESPONSAVEL"_s, r.nome},
                 {u"NU_DDD_TEL"_s, ddd}, {u"NU_TELEFONE"_s, telefone()}, {u"DT_ATUALIZACAO"_s, dia(o.registro)}};
        poeEndereco(c, endereco(rng.chance(75)), QString(), true);
        if (rng.chance(15)) {
            c.insert(u"COMPL_ENDERECO"_s, u"Apto. "_s + QString::number(rng.between(11, 84)));
        }
        if (rng.chance(10))
            poeEndereco(c, endereco(false), u"_CORR"_s, true);
        if (rng.chance(50))
            c.insert(u"TE_EMAIL"_s, juridica ? email(u"contato "_s + r.nome.section(u' ', 1, 1), u"empresa.com.br"_s)
                                             : email(r.nome, u"correio.com.br"_s));
        insDono.grava(c);
        // Taken before the owner is appended, so the size is the index the owner is about to get.
        o.dono = int(donos.size());
        donos.push_back(r);
        lista.push_back(o);
    }
    resumo.responsaveis = int(donos.size());

    // Permits within three weeks of the registration, certificates some months after.
    for (Obra &o : lista) {
        o.ultimaAlteracao = o.registro;
        if (rng.chance(85)) {
            // A permit that would fall after the reference day is not granted, so recent works
            // lack one more often than the 15 in 100 left out by the draw.
            const QDate a = o.registro.addDays(rng.between(1, 21));
            if (a <= referencia)
                o.alvara = a;
        }
        // Counted from the permit when there is one. The start may lie after the reference day,
        // and the work is then shown as not begun.
        o.inicio = (o.alvara.isValid() ? o.alvara : o.registro).addDays(rng.between(5, 45));
        if (o.alvara.isValid())
            o.ultimaAlteracao = o.alvara;
    }
    // Permit numbers run through each year in the order of the permits' days.
    std::vector<Obra *> porAlvara;
    // From here on there are pointers to the elements of this list, so it must not grow or be
    // reordered any more.
    for (Obra &o : lista)
        if (o.alvara.isValid())
            porAlvara.push_back(&o);
    // A stable sort leaves permits of the same day in the order of their registration.
    std::stable_sort(porAlvara.begin(), porAlvara.end(), [](const Obra *a, const Obra *b) { return a->alvara < b->alvara; });
    QMap<int, int> alvarasDoAno, habitesesDoAno;
    // The counter of a year starts at zero and is raised before use, so the first permit of a year
    // is number 1. This has to be finished before the works are written, since their rows carry
    // the number.
    for (Obra *o : porAlvara)
        o->numeroAlvara = u"%1/%2"_s.arg(++alvarasDoAno[o->alvara.year()]).arg(o->alvara.year());

    static const QStringList especRes{
        u"Construção de residência unifamiliar em alvenaria, com sala, cozinha, dois quartos, banheiro e área de serviço."_s,
        u"Residência térrea com garagem coberta, três dormitórios, sendo uma suíte."_s,
        u"Sobrado residencial com varanda, churrasqueira e área de lazer nos fundos."_s,
        u"Casa de madeira com cobertura de telhas cerâmicas e fundação em concreto."_s,
    };
    static const QStringList especCom{
        u"Sala comercial térrea com vitrine, depósito e sanitário acessível."_s,
        u"Barracão comercial em estrutura pré-moldada, com mezanino e escritório."_s,
        u"Edificação de uso misto: comércio no térreo e apartamentos nos pavimentos superiores."_s,
    };
    static const QStringList observacoes{
        u"Projeto aprovado com ressalvas quanto ao recuo frontal."_s,
        u"Apresentar a certidão de numeração predial antes do habite-se."_s,
        u"Obra vistoriada pela fiscalização; calçada em conformidade."_s,
        u"Lote de esquina: atenção à visibilidade do cruzamento."_s,
    };

    // ID_OBRA is assigned by the database and returned, because the owner link and the
    // certificates refer to it. Columns that do not apply to a work, such as the areas of the
    // other kinds of work, stay null.
    Insercao insObra(
        db, tr, u"OBRA"_s,
        {u"ID_ALVARA"_s,          u"DT_ALVARA"_s,          u"DT_EMISSAO_ALVARA"_s, u"USUARIO"_s,
         u"NM_OBRA"_s,            u"ID_TIPO_LGDR"_s,       u"NM_ENDERECO"_s,       u"NU_ENDERECO"_s,
         u"COMPL_ENDERECO"_s,     u"NM_BAIRRO"_s,          u"NU_CEP"_s,            u"ID_MUNICIPIO"_s,
         u"NM_CIDADE"_s,          u"CS_UF"_s,              u"NU_DDD_TEL"_s,        u"NU_TELEFONE"_s,
         u"CS_SITUACAO"_s,        u"CS_CLASSE"_s,          u"DT_INICIO"_s,         u"DT_FIM"_s,
         u"NU_ART_PROJETO"_s,     u"NU_ART_OBRA"_s,        u"NM_ENGENHEIRO"_s,     u"CREA_ENGENHEIRO"_s,
         u"NM_ENGENHEIRO_PROJ"_s, u"CREA_ENGENHEIRO_PROJ"_s, u"NU_IND_FISCAL"_s,   u"NU_PROCESSO"_s,
         u"TX_ESPEC_OBRA"_s,      u"TX_OBS"_s,             u"CS_TIP_RESP_SOL"_s,   u"ID_RESPONSAVEL_SOL"_s,
         u"NM_RESPONSAVEL_SOL"_s, u"ID_TIPO_LGDR_SOL"_s,   u"NM_ENDERECO_SOL"_s,   u"NU_ENDERECO_SOL"_s,
         u"NM_BAIRRO_SOL"_s,      u"NU_CEP_SOL"_s,         u"ID_MUNICIPIO_SOL"_s,  u"NM_CIDADE_SOL"_s,
         u"CS_UF_SOL"_s,          u"CS_TIP_OCUP_CONSTR"_s, u"CS_TIP_CONSTR_CONSTR"_s, u"VL_AREA_CONSTR"_s,
         u"CS_TIP_OCUP_DEMOL"_s,  u"CS_TIP_CONSTR_DEMOL"_s, u"VL_AREA_DEMOL"_s,    u"CS_TIP_OCUP_ACRES"_s,
         u"CS_TIP_CONSTR_ACRES"_s, u"VL_AREA_ACRES"_s,     u"CS_TIP_OCUP_REFOR"_s, u"CS_TIP_CONSTR_REFOR"_s,
         u"VL_AREA_REFOR"_s,      u"VL_AREA_EXISTENTE"_s,  u"NU_UNIDADE"_s,        u"NU_PAVIMENTO"_s,
         u"DT_ATUALIZACAO"_s,     u"IN_TRANSMITIDO"_s,     u"DT_TRANSMISSAO"_s},
        u"ID_OBRA"_s);
    Insercao insVinculo(db, tr, u"VINCULO"_s,
                        {u"ID_RESPONSAVEL"_s, u"ID_OBRA"_s, u"CS_TIPO_RESPONSAVEL"_s, u"TP_QUALIFIC_KELM"_s,
                         u"DT_INICIO_PERIODO"_s, u"DT_ATUALIZACAO"_s, u"IN_TRANSMITIDO"_s});
    Insercao insHabitese(db, tr, u"HABITESE"_s,
                         {u"ID_HABITESE"_s, u"CS_TIP_HABITESE"_s, u"DT_HABITESE"_s, u"ID_OBRA"_s, u"AREA"_s,
                          u"USUARIO_HABITESE"_s, u"DT_EMISSAO_HABITESE"_s, u"TX_OBS"_s});

    // Works settled by an export: everything last changed before the month before the
    // reference day's; the last two months wait for theirs.
    const QDate exportadoAte = QDate(referencia.year(), referencia.month(), 1).addMonths(-1);

    // A work and the position of the certificate within it. The number is stored back through the
    // pair once the order is known.
    std::vector<std::pair<Obra *, size_t>> certificados;
    for (Obra &o : lista) {
        const Responsavel &dono = donos[size_t(o.dono)];
        Campos c;
        const Endereco local = endereco(true);
        poeEndereco(c, local, QString(), true);
        // A company's works are named after the family in its name ("Construtora Silva ...").
        const QString familia = dono.tipo == u"1"_s ? dono.nome.section(u' ', 1, 1) : ultimoSobrenome(dono.nome);
        // Out of 100 works, 65 are new buildings, 15 additions, 12 renovations and 8 replacements
        // of an old house.
        const int tipo = rng.below(100);
        const bool comercial = dono.tipo == u"1"_s ? rng.chance(60) : rng.chance(15);
        // "0" stands for a dwelling, "1" for commerce and "2" for mixed use; the class written
        // further down is derived from the same value, so the two agree.
        const QString ocupacao = comercial ? (rng.chance(30) ? u"2"_s : u"1"_s) : u"0"_s;
        const QString construcao = rng.chance(80) ? u"0"_s : rng.chance(50) ? u"1"_s : u"2"_s;
        int unidades = 1, pavimentos = 1;
        QString nome;
        if (tipo < 65) { // new construction
            // Commercial areas are whole numbers. The fraction belongs to the other branch alone,
            // so a home can come out at 120.37.
            const double area = comercial ? rng.between(80, 1200) : rng.between(45, 350) + rng.below(100) / 100.0;
            c.insert(u"CS_TIP_OCUP_CONSTR"_s, ocupacao);
            c.insert(u"CS_TIP_CONSTR_CONSTR"_s, construcao);
            c.insert(u"VL_AREA_CONSTR"_s, area);
            c.insert(u"VL_AREA_EXISTENTE"_s, 0.0);
            o.areaCertificavel = area;
            // Blocks of flats are left to companies; other works keep a single unit.
            if (dono.tipo == u"1"_s && !comercial && rng.chance(50)) {
                unidades = rng.between(4, 24);
                pavimentos = rng.between(2, 8);
                nome = u"Edifício Residencial "_s + ultimoSobrenome(rng.pick(ReferenceData::sobrenomes()));
            } else {
                pavimentos = rng.chance(25) ? 2 : 1;
                nome = comercial ? u"Prédio Comercial "_s + familia : u"Residência "_s + familia;
            }
        } else if (tipo < 80) { // addition
            const double existente = rng.between(60, 220);
            const double acrescimo = rng.between(12, 90);
            c.insert(u"CS_TIP_OCUP_ACRES"_s, ocupacao);
            c.insert(u"CS_TIP_CONSTR_ACRES"_s, construcao);
            c.insert(u"VL_AREA_ACRES"_s, acrescimo);
            c.insert(u"VL_AREA_EXISTENTE"_s, existente);
            // Just the addition is certified, not the house that was already there.
            o.areaCertificavel = acrescimo;
            nome = u"Ampliação "_s + (comercial ? u"Comercial "_s : u"da Residência "_s) + familia;
        } else if (tipo < 92) { // renovation
            const double existente = rng.between(60, 300);
            // The existing area is the upper bound, so a renovation cannot exceed the building;
            // its minimum of 60 keeps the range valid.
            const double reforma = rng.between(10, int(existente));
            c.insert(u"CS_TIP_OCUP_REFOR"_s, ocupacao);
            c.insert(u"CS_TIP_CONSTR_REFOR"_s, construcao);
            c.insert(u"VL_AREA_REFOR"_s, reforma);
            c.insert(u"VL_AREA_EXISTENTE"_s, existente);
            o.areaCertificavel = reforma;
            nome = u"Reforma "_s + (comercial ? u"do Comércio "_s : u"da Residência "_s) + familia;
        } else { // the old house comes down and a new one goes up
            // The old house is torn down whole: the same figure is stored as the demolished and as
            // the existing area.
            const double existente = rng.between(40, 150);
            const double area = rng.between(70, 320);
            c.insert(u"CS_TIP_OCUP_DEMOL"_s, u"0"_s);
            c.insert(u"CS_TIP_CONSTR_DEMOL"_s, u"1"_s);
            c.insert(u"VL_AREA_DEMOL"_s, existente);
            c.insert(u"CS_TIP_OCUP_CONSTR"_s, ocupacao);
            c.insert(u"CS_TIP_CONSTR_CONSTR"_s, construcao);
            c.insert(u"VL_AREA_CONSTR"_s, area);
            c.insert(u"VL_AREA_EXISTENTE"_s, existente);
            o.areaCertificavel = area;
            nome = u"Demolição e Construção "_s + familia;
        }
        c.insert(u"NM_OBRA"_s, nome.left(55));
        c.insert(u"NU_UNIDADE"_s, unidades);
        c.insert(u"NU_PAVIMENTO"_s, pavimentos);
        c.insert(u"CS_CLASSE"_s, comercial ? (ocupacao == u"2"_s ? u"MISTA"_s : u"COMERCIAL"_s) : u"MORADIA"_s);
        c.insert(u"TX_ESPEC_OBRA"_s, rng.pick(comercial ? especCom : especRes));
        if (rng.chance(25))
            c.insert(u"TX_OBS"_s, rng.pick(observacoes));
        c.insert(u"NU_DDD_TEL"_s, ddd);
        c.insert(u"NU_TELEFONE"_s, telefone());
        c.insert(u"DT_INICIO"_s, dia(o.inicio));
        // Separate variables fix the order of the draws, which arguments of a single call would
        // not. The result has the form 12.34.567.8901.
        const QString quadra = rng.digits(2), setor = rng.digits(2), lote = rng.digits(3), unidade = rng.digits(4);
        c.insert(u"NU_IND_FISCAL"_s, u"%1.%2.%3.%4"_s.arg(quadra, setor, lote, unidade));
        c.insert(u"NU_PROCESSO"_s, u"%1/%2"_s.arg(rng.between(100, 9999)).arg(o.registro.year()));
        // The function requires a place to report the gender, which is not needed here.
        bool f = false;
        c.insert(u"NM_ENGENHEIRO"_s, pessoa(rng, f));
        c.insert(u"CREA_ENGENHEIRO"_s, u"PR-"_s + rng.digits(6) + u"/D"_s);
        c.insert(u"NM_ENGENHEIRO_PROJ"_s, pessoa(rng, f));
        c.insert(u"CREA_ENGENHEIRO_PROJ"_s, u"PR-"_s + rng.digits(6) + u"/D"_s);
        c.insert(u"NU_ART_PROJETO"_s, rng.digits(12));
        c.insert(u"NU_ART_OBRA"_s, rng.digits(12));
        // An owner qualified as "51" answers for the work personally, and the "_SOL" columns stay
        // null. The other works get one of the twelve builders, who may thus appear on several.
        if (o.qualificacao != u"51"_s) {
            const Construtora &b = construtoras[size_t(rng.below(int(construtoras.size())))];
            c.insert(u"CS_TIP_RESP_SOL"_s, u"1"_s);
            c.insert(u"ID_RESPONSAVEL_SOL"_s, b.id);
            c.insert(u"NM_RESPONSAVEL_SOL"_s, b.nome);
            poeEndereco(c, b.endereco, u"_SOL"_s, true);
        }
        // Without a permit its columns stay null and no certificate is drawn, so a certified work
        // always has a permit.
        if (o.alvara.isValid()) {
            c.insert(u"ID_ALVARA"_s, o.numeroAlvara);
            c.insert(u"DT_ALVARA"_s, dia(o.alvara));
            c.insert(u"DT_EMISSAO_ALVARA"_s, dia(o.alvara));
            c.insert(u"USUARIO"_s, usuario);
            ++resumo.alvaras;
            // Certificates come once the work has had time to be built.
            const int idade = int(o.alvara.daysTo(referencia));
            // An age above 120 keeps the range below in order and its result no later than the
            // reference day: a permit 200 days old gets its certificate 120 to 200 days after it
            // was granted. The start comes at most about 45 days after the permit, so it precedes
            // the certificate.
            if (idade > 120 && rng.chance(60)) {
                QDate d = o.alvara.addDays(rng.between(120, std::min(idade, 500)));
                if (o.areaCertificavel >= 100 && rng.chance(35)) {
                    // The draw is a percentage, so the product is already in hundredths and
                    // rounding it before dividing leaves two decimals: 150.5 at 45 percent is
                    // 6772.5, rounded to 6773, which gives 67.73.
                    const double parcial = std::round(o.areaCertificavel * rng.between(30, 70)) / 100.0;
                    o.habiteses.push_back({d, 'P', parcial, QString()});
                    const QDate total = d.addDays(rng.between(30, 240));
                    // A final certificate that would fall after the reference day is dropped, and
                    // the work remains under way with its partial one. When granted, it states the
                    // whole area, not the rest.
                    if (total <= referencia && rng.chance(60))
                        o.habiteses.push_back({total, 'T', o.areaCertificavel, QString()});
                } else {
                    o.habiteses.push_back({d, 'T', o.areaCertificavel, QString()});
                }
            }
            // Done once the work's certificates are complete, since their positions are recorded
            // here. The last change moves forward with them.
            for (size_t h = 0; h < o.habiteses.size(); ++h) {
                certificados.emplace_back(&o, h);
                o.ultimaAlteracao = std::max(o.ultimaAlteracao, o.habiteses[h].data);
            }
        }
        // Tested in this order because a finished work has also begun. A work with just a partial
        // certificate counts as under way.
        c.insert(u"CS_SITUACAO"_s, !o.habiteses.empty() && o.habiteses.back().tipo == 'T' ? u"CONCLUÍDA"_s
                                   : o.inicio <= referencia                                ? u"EM ANDAMENTO"_s
                                                                                           : u"NÃO INICIADA"_s);
        if (!o.habiteses.empty() && o.habiteses.back().tipo == 'T')
            c.insert(u"DT_FIM"_s, dia(o.habiteses.back().data));
        c.insert(u"DT_ATUALIZACAO"_s, dia(o.ultimaAlteracao));
        // With a reference day in mid-July the limit is 1 June: a work last changed on 31 May is
        // exported, one changed on 1 June is not.
        const bool exportada = o.ultimaAlteracao < exportadoAte;
        if (exportada) {
            c.insert(u"IN_TRANSMITIDO"_s, u"S"_s);
            // The fifth day of the month after the last change: 17 March gives 5 April. The limit
            // above keeps this day before the reference day.
            c.insert(u"DT_TRANSMISSAO"_s,
                     dia(QDate(o.ultimaAlteracao.year(), o.ultimaAlteracao.month(), 1).addMonths(1).addDays(4)));
        }
        const db::Value id = insObra.grava(c);
        // Ties the owner to the work by the key just returned. The link carries the same exported
        // mark as the work, so the two do not disagree.
        insVinculo.grava({{u"ID_RESPONSAVEL"_s, dono.id},
                          {u"ID_OBRA"_s, id},
                          {u"CS_TIPO_RESPONSAVEL"_s, dono.tipo},
                          {u"TP_QUALIFIC_KELM"_s, o.qualificacao},
                          {u"DT_INICIO_PERIODO"_s, dia(o.inicio)},
                          {u"DT_ATUALIZACAO"_s, dia(o.registro)},
                          {u"IN_TRANSMITIDO"_s, exportada ? db::Value(u"S"_s) : db::null()}});
        // The certificate loop needs this key after the current iteration is over.
        o.id = id.toInt(); // certificates are numbered below, in the order of their days
        ++resumo.obras;
    }

    // Orders the certificates across all works, not work by work. Those of the same day keep the
    // order in which their works were written.
    std::stable_sort(certificados.begin(), certificados.end(), [](const auto &a, const auto &b) {
        return a.first->habiteses[a.second].data < b.first->habiteses[b.second].data;
    });
    for (const auto &[o, h] : certificados) {
        Obra::Habitese &hab = o->habiteses[h];
        // Counted by the certificate's own year, which may be later than that of the permit.
        hab.numero = u"%1/%2"_s.arg(++habitesesDoAno[hab.data.year()]).arg(hab.data.year());
        insHabitese.grava({{u"ID_HABITESE"_s, hab.numero},
                           {u"CS_TIP_HABITESE"_s, QString(QLatin1Char(hab.tipo))},
                           {u"DT_HABITESE"_s, dia(hab.data)},
                           {u"ID_OBRA"_s, o->id},
                           {u"AREA"_s, hab.area},
                           {u"USUARIO_HABITESE"_s, usuario},
                           {u"DT_EMISSAO_HABITESE"_s, dia(hab.data)},
                           {u"TX_OBS"_s, hab.tipo == 'P' ? db::Value(u"Habite-se parcial: área vistoriada até a data."_s)
                                                         : db::null()}});
        (hab.tipo == 'P' ? resumo.habitesesParciais : resumo.habitesesTotais)++;
    }

    // The next numbers proposed are the year's next ones.
    // The postal table counts as updated on the sample's day, as an import records it, so the
    // status bar has its date.
    tr.execute(u"UPDATE OR INSERT INTO VIREO_INI (ID_ITEM, TX_DESCRICAO) VALUES ('DT_ATU_CEP', ?) MATCHING (ID_ITEM)"_s,
               {referencia.toString(u"dd/MM/yyyy"_s)});
    // Generators ignore the transaction: set them last, just before the commit.
    tr.scalar(u"SELECT GEN_ID(GEN_ALVARA, %1) FROM RDB$DATABASE"_s.arg(alvarasDoAno.value(referencia.year())));
    // GEN_ID adds the given amount to the generator: after 12 certificates in the reference year,
    // a generator that stood at 0 proposes 13 next. A year without certificates yields 0 and
    // leaves it unchanged; numbers of earlier years are not counted, as numbering restarts each
    // year.
    tr.scalar(u"SELECT GEN_ID(GEN_HABITESE, %1) FROM RDB$DATABASE"_s.arg(habitesesDoAno.value(referencia.year())));
    // Makes the rows of every step visible at once.
    tr.commit();
    return resumo;
}

} // namespace vireo::domain

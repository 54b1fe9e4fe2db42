/*
 * Builds and links the data sets of the registration view: the list of works, its detail queries,
 * their sources and update statements, and the field labels and area formats. The list drives
 * owner, work, link and linked works, while certificates follow the work's own query. Both
 * constructors end in the same assembly, which needs the list query and its source to be set
 * already. The remaining methods reopen these queries, either to filter the list by period and
 * find the former row again, or to reread details after the list or work changed.
 */
#include "vireo/registration/CadastroDados.h"

#include "vireo/registration/CadastroSql.h"
#include "vireo/registration/RegrasCadastro.h"
#include "vireo/registration/Valores.h"

using namespace Qt::StringLiterals;

namespace vireo::registration {

namespace {

struct Rotulo
{
    const char16_t *campo;
    const char16_t *rotulo;
};

// Declares each field through addField before labelling it, so labels can be set while the query
// is still closed.
void rotula(db::DataSet &d, std::initializer_list<Rotulo> rotulos)
{
    for (const Rotulo &r : rotulos)
        d.addField(QString::fromUtf16(r.campo))->setDisplayLabel(QString::fromUtf16(r.rotulo));
}

} // namespace

// The list query and its source come from the caller and are used as they are; monta still
// replaces the query's SQL and database name. An empty factory is allowed.
CadastroDados::CadastroDados(db::Query *master, db::DataSource *masterSource, FabricaQuery fabrica, QObject *parent)
    : QObject(parent), kvxMasterQuery(master), kvxMasterSource(masterSource)
{
    monta(std::move(fabrica));
}

// Makes its own list query and source, for use without a caller's objects. Passing no factory
// makes novaQuery create plain queries owned by this object.
CadastroDados::CadastroDados(QObject *parent) : QObject(parent)
{
    kvxMasterQuery = new db::Query(this);
    kvxMasterQuery->setObjectName(u"kvxMasterQuery"_s);
    kvxMasterSource = new db::DataSource(this);
    kvxMasterSource->setObjectName(u"kvxMasterSource"_s);
    kvxMasterSource->setDataSet(kvxMasterQuery);
    monta({});
}

// A factory, when given, is called with this object's parent, or this object if it has none.
// Whatever query it returns gets its name, database and SQL set here, overwriting earlier ones.
db::Query *CadastroDados::novaQuery(const FabricaQuery &fabrica, const QString &nome, const QString &sql)
{
    db::Query *q = fabrica ? fabrica(parent() ? parent() : this, nome) : new db::Query(this);
    q->setObjectName(nome);
    q->setDatabaseName(u"IBVireo"_s);
    q->setSql(sql);
    return q;
}

db::DataSource *CadastroDados::novaFonte(const QString &nome, db::DataSet *dataSet)
{
    auto *s = new db::DataSource(this);
    s->setObjectName(nome);
    s->setDataSet(dataSet);
    return s;
}

// Cached updates keep edited rows in the query until they are applied, and the three statements
// then write them. Both settings are needed together, since the joined update object holds the SQL
// for the cached rows.
db::UpdateSql *CadastroDados::novaAtualizacao(const QString &nome, db::Query *query, const QString &insere,
                                              const QString &altera, const QString &apaga)
{
    auto *u = new db::UpdateSql(this);
    u->setObjectName(nome);
    u->setInsertSql(insere);
    u->setModifySql(altera);
    u->setDeleteSql(apaga);
    query->setCachedUpdates(true);
    query->setUpdateObject(u);
    return u;
}

// The order matters: queries first, then the sources that point to them, then updates and master
// links, and the fields last because declaraCampos looks them up in the finished queries.
void CadastroDados::monta(FabricaQuery fabrica)
{
    kvxMasterQuery->setSql(CadastroSql::master());
    kvxMasterQuery->setDatabaseName(u"IBVireo"_s);
    // Has no fixed statement; each use sets its own, as listaDeAnos does.
    quePesquisa = novaQuery(fabrica, u"quePesquisa"_s, QString());
    queResponsavel = novaQuery(fabrica, u"queResponsavel"_s, CadastroSql::responsavel());
    queObra = novaQuery(fabrica, u"queObra"_s, CadastroSql::obra());
    queVinculo = novaQuery(fabrica, u"queVinculo"_s, CadastroSql::vinculo());
    queHabitese = novaQuery(fabrica, u"queHabitese"_s, CadastroSql::habitese());
    queObrasVinculadas = novaQuery(fabrica, u"queObrasVinculadas"_s, CadastroSql::obrasVinculadas());
    queTpMat = novaQuery(fabrica, u"queTpMat"_s, CadastroSql::tiposResponsavel());
    queQualif = novaQuery(fabrica, u"queQualif"_s, CadastroSql::qualificacoes());

    dsrResponsavel = novaFonte(u"dsrResponsavel"_s, queResponsavel);
    dsrObra = novaFonte(u"dsrObra"_s, queObra);
    dsrVinculo = novaFonte(u"dsrVinculo"_s, queVinculo);
    dsrHabitese = novaFonte(u"dsrHabitese"_s, queHabitese);
    dsrObrasVinculadas = novaFonte(u"dsrObrasVinculadas"_s, queObrasVinculadas);
    dsrTpMat = novaFonte(u"dsrTpMat"_s, queTpMat);
    dsrQualif = novaFonte(u"dsrQualif"_s, queQualif);

    updResponsavel = novaAtualizacao(u"updResponsavel"_s, queResponsavel, CadastroSql::insereResponsavel(),
                                     CadastroSql::alteraResponsavel(), CadastroSql::apagaResponsavel());
    updObra = novaAtualizacao(u"updObra"_s, queObra, CadastroSql::insereObra(), CadastroSql::alteraObra(),
                              CadastroSql::apagaObra());
    updVinculo = novaAtualizacao(u"updVinculo"_s, queVinculo, CadastroSql::insereVinculo(),
                                 CadastroSql::alteraVinculo(), CadastroSql::apagaVinculo());
    updHabitese = novaAtualizacao(u"updHabitese"_s, queHabitese, CadastroSql::insereHabitese(),
                                  CadastroSql::alteraHabitese(), CadastroSql::apagaHabitese());

    queResponsavel->setMasterSource(kvxMasterSource);
    queObra->setMasterSource(kvxMasterSource);
    queVinculo->setMasterSource(kvxMasterSource);
    queObrasVinculadas->setMasterSource(kvxMasterSource);
    // Certificates hang on the work's query, not on the list, so they follow queObra's current
    // row. For that reason queObra has to be opened before them.
    queHabitese->setMasterSource(dsrObra);
    queObrasVinculadas->setReadOnly(true);
    queTpMat->setReadOnly(true);
    queQualif->setReadOnly(true);

    declaraCampos();
}

void CadastroDados::declaraArea(db::Field *campo)
{
    // An emptied area is 0; areas show two decimals with the workstation's separator.
    campo->onChange = [](db::Field &f) {
        // Setting 0 may fire this handler again, but the value is then no longer null, so it stops
        // there.
        if (f.isNull())
            f.setValue(0.0);
    };
    // The separator is read from the data set at each call, so a change of its settings shows
    // without declaring the fields again.
    campo->onGetText = [](const db::Field &f, QString &texto, bool) {
        texto = Valores::FormataCampoFloat(f.value(), f.dataSet()->formatSettings().decimalSeparator);
    };
}

void CadastroDados::declaraCampos()
{
    db::Query &m = *kvxMasterQuery;
    rotula(m, {{u"CHAVE", u"Controle"},
               {u"CS_TIP_RESP", u"CNPJ/CPF"},
               {u"ID_RESPONSAVEL", u"ID. Proprietário"},
               {u"NM_RESPONSAVEL", u"Nome do Proprietário"},
               {u"ID_OBRA", u"ID. Obra"},
               {u"ID_ALVARA", u"Nº do Alvará"},
               {u"DT_ALVARA", u"Data do Alvará"},
               {u"NM_OBRA", u"Nome da Obra"},
               {u"NM_ENDERECO", u"Endereço da Obra"},
               {u"DT_ATUALIZACAO", u"Dt. Atualiz. Obra"},
               {u"USUARIO", u"Log User Alvará"},
               {u"DT_EMISSAO_ALVARA", u"Dt. Emissão do Alvará"},
               {u"ID_HABITESE", u"Nº Habite-se"},
               {u"DT_HABITESE", u"Dt. Habite-se"},
               {u"USUARIO_HABITESE", u"Log User Habite-se"},
               {u"DT_EMISSAO_HABITESE", u"Dt. Emissão do Habite-se"},
               {u"VL_AREA_CONSTR", u"Área Constr. Nova"},
               {u"VL_AREA_DEMOL", u"Área Demolição"},
               {u"VL_AREA_ACRES", u"Área Acréscimo"},
               {u"VL_AREA_EXISTENTE", u"Área Existente"},
               {u"VL_AREA_REFOR", u"Área Reforma"},
               {u"DT_INICIO", u"Data Início"},
               {u"DT_FIM", u"Data Fim"},
               {u"NU_PROCESSO", u"Processo"},
               {u"ID_RESPONSAVEL_SOL", u"Id. Construtor"},
               {u"NM_RESPONSAVEL_SOL", u"Nome Construtor"},
               {u"AREA", u"Área do Habite-se"},
               {u"CS_TIP_HABITESE", u"Tp. Habite-se"}});
    // Each name here must also be in the list above, because the result of findField is used
    // without a check.
    for (const QString &area : {u"VL_AREA_CONSTR"_s, u"VL_AREA_DEMOL"_s, u"VL_AREA_ACRES"_s, u"VL_AREA_EXISTENTE"_s,
                                u"VL_AREA_REFOR"_s, u"AREA"_s})
        m.findField(area)->setDisplayFormat(u"#,##0.00"_s);
    // The caller's list query may already have this column, and adding it twice is avoided. It is
    // computed per row from CS_TIP_RESP: "1" gives "CNPJ", other kinds give "CPF".
    if (!m.findField(u"CNPJ_CPF"_s))
        m.addCalculatedField(u"CNPJ_CPF"_s, db::FieldType::String, 20, [](db::DataSet &d) -> db::Value {
             return RegrasCadastro::TipoCnpjCpf(d.fieldByName(u"CS_TIP_RESP"_s)->asString());
         })->setDisplayLabel(u"CNPJ/CPF"_s);

    rotula(*queResponsavel, {{u"NU_DDD_TEL", u"DDD"}, {u"NU_DDD_FAX", u"DDD"}});
    rotula(*queObra, {{u"DT_ALVARA", u"Data do Alvará"},
                      {u"DT_INICIO", u"Data de Início da Obra"},
                      {u"DT_FIM", u"Data de Fim da Obra"},
                      {u"NU_DDD_TEL", u"DDD"},
                      {u"NU_DDD_FAX", u"DDD"},
                      {u"NU_PAVIMENTO", u"Nº Pavimentos"},
                      {u"NU_UNIDADE", u"Nº Unidades"},
                      {u"VL_AREA_CONSTR", u"Área Constr. Nova"},
                      {u"VL_AREA_DEMOL", u"Área Demolição"},
                      {u"VL_AREA_ACRES", u"Área Acréscimo"},
                      {u"VL_AREA_EXISTENTE", u"Área Existente"},
                      {u"VL_AREA_REFOR", u"Área Reforma"}});
    queObra->fieldByName(u"VL_AREA_CONSTR"_s)->setRequired(true);
    rotula(*queHabitese,
           {{u"ID_HABITESE", u"Nº Habite-se"}, {u"CS_TIP_HABITESE", u"Tipo"}, {u"DT_HABITESE", u"Data"}, {u"AREA", u"Área"}});
    // These are the editable area fields of work and certificate; the list's own area columns got
    // a display format above instead.
    for (db::Field *f : camposArea())
        declaraArea(f);
}

// Kept by hand: a query added in monta has to be added here as well, or callers that walk all the
// queries will miss it.
std::vector<db::Query *> CadastroDados::queries() const
{
    return {kvxMasterQuery, quePesquisa, queResponsavel, queObra, queVinculo, queHabitese, queObrasVinculadas,
            queTpMat, queQualif};
}

// Five areas of the work, then the certificate's. It needs both queries to exist with their
// fields, so it can't be called before monta has created them.
std::vector<db::Field *> CadastroDados::camposArea() const
{
    std::vector<db::Field *> r;
    for (const QString &n : {u"VL_AREA_CONSTR"_s, u"VL_AREA_DEMOL"_s, u"VL_AREA_ACRES"_s, u"VL_AREA_EXISTENTE"_s,
                             u"VL_AREA_REFOR"_s})
        r.push_back(queObra->fieldByName(n));
    r.push_back(queHabitese->fieldByName(u"AREA"_s));
    return r;
}

QStringList CadastroDados::listaDeAnos(int anoAtual)
{
    quePesquisa->close();
    quePesquisa->setSql(CadastroSql::menorAtualizacao());
    quePesquisa->open();
    std::optional<QDate> menor;
    if (!quePesquisa->isEmpty() && !quePesquisa->field(0)->isNull())
        menor = quePesquisa->field(0)->asDateTime().date();
    quePesquisa->close();
    return Periodo::listaDeAnos(menor, anoAtual);
}

// Remembers the current row by its work and certificate keys, since CHAVE is new at each opening
// and can't find it again. A closed or empty list clears both keys, so a stale row isn't sought
// later.
void CadastroDados::salvaIdObraIdHabitese()
{
    if (!kvxMasterQuery->isActive() || kvxMasterQuery->isEmpty()) {
        returnWorkId.clear();
        returnCertificateNo.clear();
        return;
    }
    returnWorkId = kvxMasterQuery->fieldByName(u"ID_OBRA"_s)->asString();
    returnCertificateNo = kvxMasterQuery->fieldByName(u"ID_HABITESE"_s)->asString();
}

// Returns false when nothing was remembered or the row is not in the reopened list. An empty key
// is sought as null, not as '': work "120" without a certificate is located as 120 and null.
bool CadastroDados::voltaParaLinhaSalva()
{
    if (returnWorkId.isEmpty() && returnCertificateNo.isEmpty())
        return false;
    const db::Value obra = returnWorkId.isEmpty() ? db::Value() : db::Value(returnWorkId.toInt());
    const db::Value habitese = returnCertificateNo.isEmpty() ? db::Value() : db::Value(returnCertificateNo);
    return kvxMasterQuery->locate(u"ID_OBRA;ID_HABITESE"_s, {obra, habitese});
}

void CadastroDados::filtraPorData(std::optional<int> ano, int mes, const QDate &hoje)
{
    // Must come before the close, while the current row can still be read.
    salvaIdObraIdHabitese();
    kvxMasterQuery->close();
    const Periodo p = Periodo::doFiltro(ano, mes, hoje);
    kvxMasterQuery->paramByName(u"DT_INICIO"_s).setValue(p.inicio);
    kvxMasterQuery->paramByName(u"DT_FIM"_s).setValue(p.fim);
    kvxMasterQuery->open();
    // Recorded after the opening, so if that throws, the stored bounds remain those of the
    // previous filter.
    m_filterStart = p.inicio;
    m_filterEnd = p.fim;
    // The result is ignored: when the former row lies outside the new period, the cursor stays
    // where the search left it.
    voltaParaLinhaSalva();
}

// Reopens the details from the list's current row. Reassigning the master source also restores the
// link for a query that was detached from it.
void CadastroDados::refreshDetalhes()
{
    for (db::Query *q : {queVinculo, queResponsavel, queObra}) {
        q->close();
        q->setMasterSource(kvxMasterSource);
        q->prepare();
        q->open();
    }
    // Comes after the loop because certificates take their work from queObra, which has just been
    // reopened there.
    queHabitese->close();
    queHabitese->prepare();
    queHabitese->open();
    queObrasVinculadas->close();
    queObrasVinculadas->setMasterSource(kvxMasterSource);
    queObrasVinculadas->prepare();
    queObrasVinculadas->open();
}

// Reads the certificates for the list's current work by setting the parameter by hand instead of
// waiting for the master link. For a new work, or without a list row, the key is null, so the
// previous work's key is not carried over.
void CadastroDados::refreshHabitese(bool novaObra)
{
    queHabitese->close();
    db::Param &obra = queHabitese->paramByName(u"ID_OBRA"_s);
    if (novaObra || !kvxMasterQuery->isActive() || kvxMasterQuery->isEmpty())
        obra.setValue(db::Value());
    else
        obra.setValue(kvxMasterQuery->fieldByName(u"ID_OBRA"_s)->value());
    queHabitese->prepare();
    queHabitese->open();
    // Released again, or the list would keep this work when the work moves on.
    obra.setBound(false);
}

// When reabreMaster is set, it does the whole reopening and nothing else runs here. Otherwise the
// list is reopened with the parameters it has, and the current row isn't restored: a caller who
// needs it calls salvaIdObraIdHabitese before and voltaParaLinhaSalva after.
void CadastroDados::refreshMasterQuery()
{
    if (reabreMaster) {
        reabreMaster();
        return;
    }
    kvxMasterQuery->close();
    kvxMasterQuery->open();
}

} // namespace vireo::registration

/*
 * Builds the SQL texts for responsibles, works, their links and certificates; nothing is run here.
 * Reads are mostly fixed texts, while inserts and updates are put together from column lists by
 * the helpers insere and altera. A column's name is also its parameter's name, and :OLD_
 * parameters carry the key in updates and deletes, so whoever runs a statement has to bind both
 * kinds. Keys made by the database are left out of the inserts and come back through a returning
 * clause.
 */
#include "vireo/registration/CadastroSql.h"

using namespace Qt::StringLiterals;

namespace vireo::registration::CadastroSql {

namespace {

// ":NAME", or the empty-text form for an address part.
QString valor(const QString &coluna, const QStringList &partesEndereco)
{
    // An address part given as null is stored as empty text: NU_ENDERECO becomes
    // COALESCE(CAST(:NU_ENDERECO AS VARCHAR(10)), ''), whereas NU_CEP becomes plain :NU_CEP and
    // may stay null. The cast limits these parts to ten characters.
    if (partesEndereco.contains(coluna))
        return u"COALESCE(CAST(:%1 AS VARCHAR(10)), '')"_s.arg(coluna);
    return u':' + coluna;
}

// Names and values are built from the same list in the same order, so the nth value always belongs
// to the nth column. Without retorno the statement hands nothing back.
QString insere(const QString &tabela, const QStringList &colunas, const QStringList &partes, const QString &retorno = {})
{
    QStringList valores;
    for (const QString &c : colunas)
        valores << valor(c, partes);
    // The three texts go in through one arg call, so a percent sign in one of them is not taken as
    // a place for the next.
    QString sql = u"insert into %1\n  (%2)\nvalues\n  (%3)"_s.arg(tabela, colunas.join(u", "_s), valores.join(u", "_s));
    if (!retorno.isEmpty())
        sql += u"\nreturning "_s + retorno;
    return sql;
}

// The condition onde is put in as it stands and must not be empty, because the word where is
// written in any case. It also has to bring its own :OLD_ parameters, since the set part uses the
// plain names for the new values.
QString altera(const QString &tabela, const QStringList &colunas, const QStringList &partes, const QString &onde)
{
    QStringList sets;
    for (const QString &c : colunas)
        sets << c + u" = "_s + valor(c, partes);
    return u"update %1\nset\n  %2\nwhere\n%3"_s.arg(tabela, sets.join(u",\n  "_s), onde);
}

// Keeps the order of colunas and compares names exactly, case included. A name in fora that is not
// in colunas is passed over silently, so a misspelt exclusion leaves the column in the statement.
QStringList sem(const QStringList &colunas, const QStringList &fora)
{
    QStringList r;
    for (const QString &c : colunas)
        if (!fora.contains(c))
            r << c;
    return r;
}

} // namespace

// A work appears once for each link and certificate: one link and three certificates give three
// rows. The inner join drops works without a link, so a responsible without works is not listed
// either. Both period limits are inclusive, and a work with a null DT_ATUALIZACAO is left out.
// GEN_ID advances its generator for each row, so CHAVE tells rows apart within one opening but
// changes at the next.
QString master()
{
    return u"SELECT GEN_ID (GEN_SELECT, 1) AS CHAVE, Responsavel.CS_TIP_RESP, Responsavel.ID_RESPONSAVEL, \n"
           u"Responsavel.NM_RESPONSAVEL, Obra.ID_OBRA, Obra.ID_ALVARA, \n"
           u"Obra.DT_ALVARA, Obra.NM_OBRA, Obra.NM_ENDERECO, Obra.DT_ATUALIZACAO, \n"
           u"Obra.USUARIO, Obra.DT_EMISSAO_ALVARA, Habitese.ID_HABITESE, \n"
           u"Habitese.DT_HABITESE, Habitese.USUARIO_HABITESE, \n"
           u"Habitese.DT_EMISSAO_HABITESE, Obra.VL_AREA_CONSTR, Obra.VL_AREA_DEMOL, \n"
           u"Obra.VL_AREA_ACRES, Obra.VL_AREA_EXISTENTE, Obra.VL_AREA_REFOR, \n"
           u"Obra.DT_INICIO, Obra.DT_FIM, Obra.NU_PROCESSO, Obra.ID_RESPONSAVEL_SOL, \n"
           u"Obra.NM_RESPONSAVEL_SOL, Habitese.AREA, Habitese.CS_TIP_HABITESE\n"
           u"FROM OBRA Obra\n"
           u"   JOIN VINCULO Vinculo\n"
           u"   ON  (Vinculo.ID_OBRA = Obra.ID_OBRA)  \n"
           u"   LEFT OUTER JOIN RESPONSAVEL Responsavel\n"
           u"   ON  (Responsavel.ID_RESPONSAVEL = Vinculo.ID_RESPONSAVEL)  \n"
           u"   LEFT OUTER JOIN HABITESE Habitese\n"
           u"   ON  (Habitese.ID_OBRA = Vinculo.ID_OBRA)  \n"
           u"WHERE (Obra.DT_ATUALIZACAO >= :DT_INICIO) \n"
           u"    AND (Obra.DT_ATUALIZACAO <= :DT_FIM)\n"
           u"ORDER BY Obra.DT_ATUALIZACAO DESCENDING"_s;
}

// Feeds the insert and, less the type and number, the update. The select in responsavel() spells
// out its own list, so a new column has to be added in both places.
const QStringList &colunasResponsavel()
{
    static const QStringList c{
        u"CS_TIP_RESP"_s,       u"ID_RESPONSAVEL"_s,   u"NM_RESPONSAVEL"_s,     u"ID_TIPO_LGDR"_s,
        u"NM_ENDERECO"_s,       u"NM_BAIRRO"_s,        u"NU_CEP"_s,             u"ID_MUNICIPIO"_s,
        u"NM_CIDADE"_s,         u"CS_UF"_s,            u"ID_TIPO_LGDR_CORR"_s,  u"NM_ENDERECO_CORR"_s,
        u"NM_BAIRRO_CORR"_s,    u"NU_CEP_CORR"_s,      u"ID_MUNICIPIO_CORR"_s,  u"NM_CIDADE_CORR"_s,
        u"NU_DDD_TEL"_s,        u"NU_DDD_FAX"_s,       u"NU_TELEFONE"_s,        u"NU_FAX"_s,
        u"TE_EMAIL"_s,          u"DT_ATUALIZACAO"_s,   u"NU_ENDERECO"_s,        u"COMPL_ENDERECO"_s,
        u"NU_ENDERECO_CORR"_s,  u"COMPL_ENDERECO_CORR"_s, u"CS_UF_CORR"_s};
    return c;
}

// The one list behind reading, inserting and updating a work: a column added here reaches all
// three, unless insereObra or alteraObra leaves it out. The list is built on first use and the
// reference stays good for the rest of the run.
const QStringList &colunasObra()
{
    static const QStringList c{
        u"ID_OBRA"_s, u"ID_ALVARA"_s, u"DT_ALVARA"_s, u"NM_OBRA"_s, u"ID_TIPO_LGDR"_s, u"NM_ENDERECO"_s,
        u"NM_BAIRRO"_s, u"NU_CEP"_s, u"ID_MUNICIPIO"_s, u"NM_CIDADE"_s, u"CS_UF"_s, u"TE_EMAIL"_s,
        u"ID_TIPO_LGDR_CORR"_s, u"NM_ENDERECO_CORR"_s, u"NM_BAIRRO_CORR"_s, u"NU_CEP_CORR"_s,
        u"ID_MUNICIPIO_CORR"_s, u"NU_DDD_TEL"_s, u"NU_DDD_FAX"_s, u"NU_TELEFONE"_s, u"NU_FAX"_s,
        u"DT_ATUALIZACAO"_s, u"IN_TRANSMITIDO"_s, u"DT_TRANSMISSAO"_s, u"CS_TIPO_TX"_s, u"CS_SITUACAO"_s,
        u"CS_CLASSE"_s, u"ID_ALVARA_ANTERIOR"_s, u"DT_INICIO"_s, u"DT_FIM"_s, u"NU_ART_PROJETO"_s,
        u"NU_ART_OBRA"_s, u"NM_ENGENHEIRO"_s, u"NU_IND_FISCAL"_s, u"NU_PROCESSO"_s, u"TX_ESPEC_OBRA"_s,
        u"TX_OBS"_s, u"NU_ENDERECO"_s, u"COMPL_ENDERECO"_s, u"NU_ENDERECO_CORR"_s, u"COMPL_ENDERECO_CORR"_s,
        u"CS_UF_CORR"_s, u"CS_TIP_RESP_SOL"_s, u"ID_RESPONSAVEL_SOL"_s, u"NM_RESPONSAVEL_SOL"_s,
        u"ID_TIPO_LGDR_SOL"_s, u"NM_ENDERECO_SOL"_s, u"NM_BAIRRO_SOL"_s, u"NU_CEP_SOL"_s,
        u"ID_MUNICIPIO_SOL"_s, u"NM_CIDADE_SOL"_s, u"CS_UF_SOL"_s, u"NU_ENDERECO_SOL"_s,
        u"COMPL_ENDERECO_SOL"_s, u"CS_TIP_OCUP_CONSTR"_s, u"CS_TIP_CONSTR_CONSTR"_s, u"VL_AREA_CONSTR"_s,
        u"CS_TIP_OCUP_DEMOL"_s, u"CS_TIP_CONSTR_DEMOL"_s, u"VL_AREA_DEMOL"_s, u"CS_TIP_OCUP_ACRES"_s,
        u"CS_TIP_CONSTR_ACRES"_s, u"VL_AREA_ACRES"_s, u"VL_AREA_EXISTENTE"_s, u"CS_TIP_OCUP_REFOR"_s,
        u"CS_TIP_CONSTR_REFOR"_s, u"VL_AREA_REFOR"_s, u"NM_ENGENHEIRO_PROJ"_s, u"CREA_ENGENHEIRO"_s,
        u"CREA_ENGENHEIRO_PROJ"_s, u"USUARIO"_s, u"DT_EMISSAO_ALVARA"_s, u"NU_PAVIMENTO"_s, u"NU_UNIDADE"_s};
    return c;
}

// The whole row, including SEQ_VINC and IN_TRANSMITIDO, which insereVinculo and alteraVinculo do
// not write; those two carry shorter lists of their own.
const QStringList &colunasVinculo()
{
    static const QStringList c{u"ID_RESPONSAVEL"_s,    u"ID_OBRA"_s,          u"CS_TIPO_RESPONSAVEL"_s,
                               u"DT_INICIO_PERIODO"_s, u"DT_FIM_PERIODO"_s,   u"TP_QUALIFIC_KELM"_s,
                               u"DT_ATUALIZACAO"_s,    u"SEQ_VINC"_s,         u"IN_TRANSMITIDO"_s};
    return c;
}

// SEQUENCIAL_HABITESE is the row's key in updates and deletes, while ID_HABITESE is the number the
// clerk sees.
const QStringList &colunasHabitese()
{
    static const QStringList c{u"ID_HABITESE"_s,          u"CS_TIP_HABITESE"_s,  u"DT_HABITESE"_s,
                               u"ID_OBRA"_s,              u"AREA"_s,             u"SEQUENCIAL_HABITESE"_s,
                               u"USUARIO_HABITESE"_s,     u"DT_EMISSAO_HABITESE"_s, u"TX_OBS"_s};
    return c;
}

// Names listed here take the empty-text form in valor. They must match the spelling in
// colunasResponsavel, or the column is bound plainly.
const QStringList &partesEnderecoResponsavel()
{
    static const QStringList c{u"NU_ENDERECO"_s, u"COMPL_ENDERECO"_s, u"NU_ENDERECO_CORR"_s, u"COMPL_ENDERECO_CORR"_s};
    return c;
}

// For a work the empty-text form covers the main address and the _SOL address.
const QStringList &partesEnderecoObra()
{
    static const QStringList c{u"NU_ENDERECO"_s, u"COMPL_ENDERECO"_s, u"NU_ENDERECO_SOL"_s, u"COMPL_ENDERECO_SOL"_s};
    return c;
}

QString responsavel()
{
    return u"SELECT CS_TIP_RESP, ID_RESPONSAVEL, NM_RESPONSAVEL, ID_TIPO_LGDR, \n"
           u"NM_ENDERECO, NM_BAIRRO, NU_CEP, ID_MUNICIPIO, NM_CIDADE, CS_UF, \n"
           u"ID_TIPO_LGDR_CORR, NM_ENDERECO_CORR, NM_BAIRRO_CORR, NU_CEP_CORR, \n"
           u"ID_MUNICIPIO_CORR, NM_CIDADE_CORR, \n"
           u"NU_DDD_TEL, NU_DDD_FAX, NU_TELEFONE, NU_FAX, TE_EMAIL, \n"
           u"DT_ATUALIZACAO, NU_ENDERECO, COMPL_ENDERECO,\n"
           u"NU_ENDERECO_CORR, COMPL_ENDERECO_CORR, CS_UF_CORR \n"
           u"FROM RESPONSAVEL Responsavel\n"
           u"WHERE ID_RESPONSAVEL = :ID_RESPONSAVEL"_s;
}

// Fields come in the order of colunasObra. A null ID_OBRA matches no row, which FluxoCadastro uses
// to open the query empty before an insert.
QString obra()
{
    return u"SELECT "_s + colunasObra().join(u", "_s) + u"\nFROM OBRA Obra\nWHERE ID_OBRA = :ID_OBRA"_s;
}

// Both keys are needed: with either one null the comparison is not true and no link is read.
QString vinculo()
{
    return u"SELECT ID_RESPONSAVEL, ID_OBRA, CS_TIPO_RESPONSAVEL, DT_INICIO_PERIODO, DT_FIM_PERIODO, "
           u"TP_QUALIFIC_KELM, DT_ATUALIZACAO, SEQ_VINC, IN_TRANSMITIDO\n"
           u"FROM VINCULO Vinculo\n"
           u"WHERE (ID_RESPONSAVEL = :ID_RESPONSAVEL) and\n"
           u"\t(ID_OBRA = :ID_OBRA)"_s;
}

QString habitese()
{
    return u"SELECT ID_HABITESE, CS_TIP_HABITESE, DT_HABITESE, ID_OBRA, \n"
           u"AREA, SEQUENCIAL_HABITESE, USUARIO_HABITESE, DT_EMISSAO_HABITESE,\n"
           u"TX_OBS\n"
           u"FROM HABITESE Habitese\n"
           u"WHERE ID_OBRA = :ID_OBRA"_s;
}

// The inner join gives one row per link, so a responsible without links gets an empty result.
QString obrasVinculadas()
{
    return u"SELECT Obra.ID_OBRA, Obra.NM_OBRA, Vinculo.ID_RESPONSAVEL\n"
           u"FROM OBRA Obra\n"
           u"   INNER JOIN VINCULO Vinculo\n"
           u"   ON  (Obra.ID_OBRA = Vinculo.ID_OBRA)  \n"
           u"WHERE ID_RESPONSAVEL = :ID_RESPONSAVEL"_s;
}

// Element '2' of table '48' is kept out of the choice; the rest come in code order.
QString tiposResponsavel()
{
    return u"SELECT CS_ELEM, NM_ELEM\n"
           u"FROM TAB_COD_DIV TAB_COD_DIV\n"
           u"WHERE  CS_TAB = '48' \n"
           u"AND CS_ELEM <> '2'\n"
           u"ORDER BY CS_ELEM"_s;
}

// Four codes only are offered, sorted by name and not by code. Code '51' is the one
// FluxoCadastro::semConstrutor tests for, so the two have to stay in step.
QString qualificacoes()
{
    return u"SELECT CS_ELEM, NM_ELEM\n"
           u"FROM TAB_COD_DIV TAB_COD_DIV\n"
           u"WHERE   (CS_TAB = '35')  \n"
           u"   AND  ( (CS_ELEM = '51')  OR  (CS_ELEM = '52')  OR  (CS_ELEM = '53')  OR  (CS_ELEM = '55') )  \n"
           u"ORDER BY NM_ELEM"_s;
}

// One row comes back even when OBRA is empty, and its value is then null.
QString menorAtualizacao() { return u"SELECT DISTINCT MIN(DT_ATUALIZACAO) FROM OBRA"_s; }

QString insereResponsavel()
{
    return insere(u"RESPONSAVEL"_s, colunasResponsavel(), partesEnderecoResponsavel());
}

// The type and number are not written, so editing a responsible never changes its key. The row is
// found by the number it had when it was loaded.
QString alteraResponsavel()
{
    return altera(u"RESPONSAVEL"_s, sem(colunasResponsavel(), {u"CS_TIP_RESP"_s, u"ID_RESPONSAVEL"_s}),
                  partesEnderecoResponsavel(), u"  ID_RESPONSAVEL = :OLD_ID_RESPONSAVEL"_s);
}

QString apagaResponsavel() { return u"delete from RESPONSAVEL\nwhere\n  ID_RESPONSAVEL = :OLD_ID_RESPONSAVEL"_s; }

// ID_OBRA is not sent but returned; FluxoCadastro::salva takes it from there to fill in the link
// of a new work.
QString insereObra()
{
    return insere(u"OBRA"_s, sem(colunasObra(), {u"ID_OBRA"_s}), partesEnderecoObra(), u"ID_OBRA"_s);
}

// DT_EMISSAO_ALVARA is left out as well, so later edits keep the value stored by the insert.
QString alteraObra()
{
    // The export marks belong to the export run: writing back the values loaded with the form
    // would undo a run that marked the work meanwhile.
    return altera(u"OBRA"_s,
                  sem(colunasObra(), {u"ID_OBRA"_s, u"IN_TRANSMITIDO"_s, u"DT_TRANSMISSAO"_s, u"CS_TIPO_TX"_s,
                                      u"DT_EMISSAO_ALVARA"_s}),
                  partesEnderecoObra(), u"  ID_OBRA = :OLD_ID_OBRA"_s);
}

QString apagaObra() { return u"delete from OBRA\nwhere\n  ID_OBRA = :OLD_ID_OBRA"_s; }

// SEQ_VINC is returned and IN_TRANSMITIDO is not named, so the database settles both. The empty
// second list means no column takes the empty-text form.
QString insereVinculo()
{
    return insere(u"VINCULO"_s,
                  {u"ID_RESPONSAVEL"_s, u"ID_OBRA"_s, u"CS_TIPO_RESPONSAVEL"_s, u"DT_INICIO_PERIODO"_s,
                   u"DT_FIM_PERIODO"_s, u"TP_QUALIFIC_KELM"_s, u"DT_ATUALIZACAO"_s},
                  {}, u"SEQ_VINC"_s);
}

// The pair of keys is in the condition only, so an update cannot move a link to another work or
// responsible.
QString alteraVinculo()
{
    return altera(u"VINCULO"_s,
                  {u"CS_TIPO_RESPONSAVEL"_s, u"DT_INICIO_PERIODO"_s, u"DT_FIM_PERIODO"_s, u"TP_QUALIFIC_KELM"_s,
                   u"DT_ATUALIZACAO"_s},
                  {}, u"  ID_RESPONSAVEL = :OLD_ID_RESPONSAVEL and\n  ID_OBRA = :OLD_ID_OBRA"_s);
}

QString apagaVinculo()
{
    return u"delete from VINCULO\nwhere\n  ID_RESPONSAVEL = :OLD_ID_RESPONSAVEL and\n  ID_OBRA = :OLD_ID_OBRA"_s;
}

// The certificate's sequence is returned, and salvaHabitese uses it to find the new row again
// after reopening.
QString insereHabitese()
{
    return insere(u"HABITESE"_s,
                  {u"ID_HABITESE"_s, u"CS_TIP_HABITESE"_s, u"DT_HABITESE"_s, u"ID_OBRA"_s, u"AREA"_s,
                   u"USUARIO_HABITESE"_s, u"DT_EMISSAO_HABITESE"_s, u"TX_OBS"_s},
                  {}, u"SEQUENCIAL_HABITESE"_s);
}

// ID_HABITESE is not among the written columns: a certificate keeps its number once inserted,
// which is why FluxoCadastro checks for a number already in use on new rows only.
QString alteraHabitese()
{
    return altera(u"HABITESE"_s,
                  {u"CS_TIP_HABITESE"_s, u"DT_HABITESE"_s, u"ID_OBRA"_s, u"AREA"_s, u"USUARIO_HABITESE"_s,
                   u"DT_EMISSAO_HABITESE"_s, u"TX_OBS"_s},
                  {}, u"  SEQUENCIAL_HABITESE = :OLD_SEQUENCIAL_HABITESE"_s);
}

QString apagaHabitese()
{
    return u"delete from HABITESE\nwhere\n  SEQUENCIAL_HABITESE = :OLD_SEQUENCIAL_HABITESE"_s;
}

} // namespace vireo::registration::CadastroSql

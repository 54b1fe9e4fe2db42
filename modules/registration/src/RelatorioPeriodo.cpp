/*
 * Builds and totals the report of permits and Habite-se documents dated within a period. The SQL
 * unites both kinds in one row layout with a type code, and preparaParametros checks the dates and
 * binds the bounds before the query is opened. The rows are then summed into a count and an area,
 * per type and overall, and the type codes are turned into display names by two lookups.
 */
#include "vireo/registration/RelatorioPeriodo.h"

#include "vireo/db/DataSetError.h"
#include "vireo/db/Query.h"
#include "vireo/db/WallClock.h"

namespace vireo::registration {

namespace {

// Street, number and complement with single blanks; a missing part leaves no gap and does
// not lose the others.
QString enderecoObra()
{
    // NULLIF makes a blank part null, joining a blank to null stays null, and COALESCE then drops
    // both. "RUA A" with no number and complement "FUNDOS" gives "RUA A FUNDOS"; the outer TRIM
    // removes the leading blank when the street is empty.
    return u"TRIM(COALESCE(Obra.NM_ENDERECO, '') "
           u"|| COALESCE(' ' || NULLIF(TRIM(Obra.NU_ENDERECO), ''), '') "
           u"|| COALESCE(' ' || NULLIF(TRIM(Obra.COMPL_ENDERECO), ''), ''))"_s;
}

QString responsavel()
{
    // Takes the name from the link with the lowest SEQ_VINC. As a scalar subquery it keeps one row
    // per document however many links the work has, and gives null when there are none.
    return u"(SELECT FIRST 1 Responsavel.NM_RESPONSAVEL FROM VINCULO Vinculo "
           u"JOIN RESPONSAVEL Responsavel ON Responsavel.ID_RESPONSAVEL = Vinculo.ID_RESPONSAVEL "
           u"WHERE Vinculo.ID_OBRA = Obra.ID_OBRA ORDER BY Vinculo.SEQ_VINC)"_s;
}

} // namespace

// The document number as wide as the wider of its columns (a permit number takes 17).
QString RelatorioPeriodo::sql()
{
    // Both halves must list the same columns in the same order, since the names come from the
    // first. A permit counts only if its number is not blank, while a work can appear once more
    // for each of its Habite-se in the period. The second half's type is "H" plus CS_TIP_HABITESE,
    // or just "H" when that is null. Sorting is by position, as type, date and number, which puts
    // permits first.
    return u"SELECT CAST('A' AS VARCHAR(2)) AS TP_DOCUMENTO, CAST(Obra.ID_ALVARA AS VARCHAR(17)) AS NU_DOCUMENTO,\n"
           u"  Obra.DT_ALVARA AS DT_DOCUMENTO, Obra.ID_OBRA, Obra.NM_OBRA,\n"
           u"  "_s + responsavel() + u" AS NM_RESPONSAVEL,\n"
           u"  "_s + enderecoObra() + u" AS TX_ENDERECO_OBRA,\n"
           u"  COALESCE(Obra.VL_AREA_EXISTENTE, 0) + COALESCE(Obra.VL_AREA_CONSTR, 0)\n"
           u"    + COALESCE(Obra.VL_AREA_ACRES, 0) - COALESCE(Obra.VL_AREA_DEMOL, 0) AS VL_AREA\n"
           u"FROM OBRA Obra\n"
           u"WHERE Obra.DT_ALVARA >= :DT_INICIO AND Obra.DT_ALVARA < :DT_FIM\n"
           u"  AND Obra.ID_ALVARA IS NOT NULL AND TRIM(Obra.ID_ALVARA) <> ''\n"
           u"  AND Obra.DT_ATUALIZACAO IS NOT NULL\n"
           u"UNION ALL\n"
           u"SELECT CAST(TRIM('H' || COALESCE(Habitese.CS_TIP_HABITESE, '')) AS VARCHAR(2)),\n"
           u"  CAST(Habitese.ID_HABITESE AS VARCHAR(17)), Habitese.DT_HABITESE, Obra.ID_OBRA, Obra.NM_OBRA,\n"
           u"  "_s + responsavel() + u",\n"
           u"  "_s + enderecoObra() + u",\n"
           u"  COALESCE(Habitese.AREA, 0)\n"
           u"FROM HABITESE Habitese\n"
           u"  JOIN OBRA Obra ON Obra.ID_OBRA = Habitese.ID_OBRA\n"
           u"WHERE Habitese.DT_HABITESE >= :DT_INICIO AND Habitese.DT_HABITESE < :DT_FIM\n"
           u"  AND Obra.DT_ATUALIZACAO IS NOT NULL\n"
           u"ORDER BY 1, 3, 2"_s;
}

// Empty text means the period is valid; equal dates pass and make a one-day period.
QString RelatorioPeriodo::validaPeriodo(const QDate &de, const QDate &ate)
{
    if (!de.isValid() || !ate.isValid())
        return u"Informe as datas inicial e final do período."_s;
    if (de > ate)
        return u"A data inicial deve ser anterior ou igual à data final."_s;
    return {};
}

void RelatorioPeriodo::preparaParametros(db::Query &query, const QDate &de, const QDate &ate)
{
    if (const QString erro = validaPeriodo(de, ate); !erro.isEmpty())
        throw db::DataSetError(erro);
    // Dates may carry a time: the upper bound is the next day's midnight, excluded.
    query.paramByName(u"DT_INICIO"_s).setValue(db::wallClock(de, QTime(0, 0)));
    // For an end date of 31 March the bound is 1 April at 00:00, so a document dated 31 March at
    // 18:30 is included.
    query.paramByName(u"DT_FIM"_s).setValue(db::wallClock(ate.addDays(1), QTime(0, 0)));
}

QString RelatorioPeriodo::nomeDoTipo(const QString &tipo)
{
    if (tipo == u"A")
        return u"Alvarás emitidos"_s;
    if (tipo == u"HP")
        return u"Habite-se parciais"_s;
    if (tipo == u"HT")
        return u"Habite-se totais"_s;
    // Catches the plain "H" that the query yields for a Habite-se without a type.
    return u"Habite-se"_s;
}

// Takes the same codes as nomeDoTipo but names a single document instead of a group.
QString RelatorioPeriodo::tipoDoDocumento(const QString &tipo)
{
    if (tipo == u"A")
        return u"Alvará"_s;
    if (tipo == u"HP")
        return u"Parcial"_s;
    if (tipo == u"HT")
        return u"Total"_s;
    return u"Habite-se"_s;
}

RelatorioPeriodo::Resumo RelatorioPeriodo::resume(const db::Database &database, const QDate &de, const QDate &ate)
{
    db::Query query;
    query.setDatabase(database);
    // The text goes in before the parameters are bound, because they are addressed by the names it
    // contains.
    query.setSql(sql());
    preparaParametros(query, de, ate);
    query.open();
    return resume(query);
}

// Reads from the first row whatever the current position and leaves the dataset at its end, so a
// caller that needs its row must move back to it.
RelatorioPeriodo::Resumo RelatorioPeriodo::resume(db::DataSet &linhas)
{
    Resumo r;
    const db::Field *tipo = linhas.fieldByName(u"TP_DOCUMENTO"_s);
    const db::Field *area = linhas.fieldByName(u"VL_AREA"_s);
    for (linhas.first(); !linhas.eof(); linhas.next()) {
        // The first row of a type creates its entry. The overall total grows in the same pass and
        // so covers every row, whatever its type.
        Total &t = r.porTipo[tipo->asString()];
        ++t.quantidade;
        t.area += area->asFloat();
        ++r.geral.quantidade;
        r.geral.area += area->asFloat();
    }
    return r;
}

} // namespace vireo::registration

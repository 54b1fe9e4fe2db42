#include "vireo/export/THabitesesDaLista.h"

#include <QStringList>

namespace vireo::exportacao {

QString THabitesesDaLista::SqlColunas()
{
    return QStringLiteral("LINHA3.ID_HABITESE H3_NUMERO, LINHA3.DT_HABITESE H3_DATA, LINHA3.AREA H3_AREA, "
                          "LINHA3.CS_TIP_HABITESE H3_TIPO, LINHA3.SEQUENCIAL_HABITESE H3_SEQUENCIAL");
}

QString THabitesesDaLista::SqlJuncao(const QString &colunaObra)
{
    // Latest date first; of two on the same date, the one saved last. The work's
    // certificates are found by its foreign-key index.
    return QStringLiteral("  LEFT OUTER JOIN HABITESE LINHA3 ON (LINHA3.SEQUENCIAL_HABITESE = "
                          "(SELECT FIRST 1 H3.SEQUENCIAL_HABITESE FROM HABITESE H3 WHERE H3.ID_OBRA = ") +
           colunaObra + QStringLiteral(" ORDER BY H3.DT_HABITESE DESC, H3.SEQUENCIAL_HABITESE DESC))\n");
}

const QStringList &THabitesesDaLista::Colunas()
{
    static const QStringList c{QStringLiteral("H3_NUMERO"), QStringLiteral("H3_DATA"), QStringLiteral("H3_AREA"),
                               QStringLiteral("H3_TIPO")};
    return c;
}

void THabitesesDaLista::guarda(int idObra, std::optional<db::Row> habitese)
{
    if (habitese)
        m_habitese.insert(idObra, std::move(*habitese));
    else
        m_habitese.remove(idObra);
}

std::optional<db::Row> THabitesesDaLista::ultimoHabitese(int idObra)
{
    const auto it = m_habitese.constFind(idObra);
    if (it == m_habitese.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace vireo::exportacao

#include "vireo/export/THabitesesDaLista.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace vireo::exportacao {

QString THabitesesDaLista::SqlColunas()
{
    return u"LINHA3.ID_HABITESE H3_NUMERO, LINHA3.DT_HABITESE H3_DATA, LINHA3.AREA H3_AREA, "
            "LINHA3.CS_TIP_HABITESE H3_TIPO, LINHA3.SEQUENCIAL_HABITESE H3_SEQUENCIAL"_s;
}

QString THabitesesDaLista::SqlJuncao(const QString &colunaObra)
{
    // Latest date first; of two on the same date, the one saved last. The work's
    // certificates are found by its foreign-key index.
    return u"  LEFT OUTER JOIN HABITESE LINHA3 ON (LINHA3.SEQUENCIAL_HABITESE = "
            "(SELECT FIRST 1 H3.SEQUENCIAL_HABITESE FROM HABITESE H3 WHERE H3.ID_OBRA = "_s +
           colunaObra + u" ORDER BY H3.DT_HABITESE DESC, H3.SEQUENCIAL_HABITESE DESC))\n"_s;
}

const QStringList &THabitesesDaLista::Colunas()
{
    static const QStringList c{u"H3_NUMERO"_s, u"H3_DATA"_s, u"H3_AREA"_s,
                               u"H3_TIPO"_s};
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

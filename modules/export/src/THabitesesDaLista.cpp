/*
 * Loads the latest certificate of each work of an export run into memory, keyed by work, so that a
 * later lookup needs no query. Either overload of le fills the map, one from a list of works and
 * the other from the period's dates, and both empty it first. Both queries return a work's
 * certificates newest first, so the loaders keep the first row they meet for a work and skip the
 * rest.
 */
#include "vireo/export/THabitesesDaLista.h"

#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/export/TExportacao.h"
#include "vireo/export/TExportacao.h"

using namespace Qt::StringLiterals;

namespace vireo::exportacao {

QString THabitesesDaLista::SqlDasObras()
{
    // Latest date first; of two on the same date, the one saved last. The works' certificates
    // are found by the foreign-key index.
    QStringList marcas;
    for (int i = 0; i < ObrasPorConsulta; ++i)
        marcas << u"?"_s;
    return u"SELECT H3.ID_OBRA, H3.ID_HABITESE, H3.DT_HABITESE, H3.AREA, H3.CS_TIP_HABITESE\n"
            "FROM HABITESE H3\n"
            "WHERE H3.ID_OBRA IN ("_s +
           marcas.join(u", "_s) +
           u")\n"
            "ORDER BY H3.ID_OBRA, H3.DT_HABITESE DESC, H3.SEQUENCIAL_HABITESE DESC"_s;
}

void THabitesesDaLista::le(db::Database &db, db::Transaction &t, std::vector<int> obras)
{
    // Emptied before the check for an empty list, so that nothing of an earlier load survives.
    m_habitese.clear();
    std::sort(obras.begin(), obras.end());
    obras.erase(std::unique(obras.begin(), obras.end()), obras.end());
    if (obras.empty())
        return;
    db::Statement s = db.prepare(t, SqlDasObras());
    // The statement is prepared once with a fixed number of placeholders, so each group must fill
    // them all. With groups of 3, works 4, 7, 9, 12 run as (4, 7, 9) and (12, 12, 12); a repeated
    // key in IN adds no rows.
    for (size_t inicio = 0; inicio < obras.size(); inicio += ObrasPorConsulta) {
        // A short group repeats its last work.
        for (size_t i = 0; i < size_t(ObrasPorConsulta); ++i)
            s.setParam(int(i), obras[std::min(obras.size() - 1, inicio + i)]);
        s.execute(t);
        while (s.fetch()) {
            const int id = s.value(0).toInt();
            if (m_habitese.contains(id))
                continue; // an older certificate of a work already taken
            db::Row linha = s.row();
            // The work's id is only the map's key: the stored row starts at ID_HABITESE.
            linha.erase(linha.begin());
            m_habitese.insert(id, std::move(linha));
        }
    }
}

QString THabitesesDaLista::SqlDoPeriodo()
{
    return u"SELECT H3.ID_OBRA, H3.ID_HABITESE, H3.DT_HABITESE, H3.AREA, H3.CS_TIP_HABITESE\nFROM "_s +
           TExportacao::SqlObrasDoPeriodo() +
           u"  INNER JOIN HABITESE H3 ON (H3.ID_OBRA = PERIODO.ID_OBRA)\n"
            "ORDER BY H3.ID_OBRA, H3.DT_HABITESE DESC, H3.SEQUENCIAL_HABITESE DESC"_s;
}

// The run takes this overload on a remote connection, where one query replaces a round trip per
// group. It also loads works of the period that the run's list drops for want of a permit number.
void THabitesesDaLista::le(db::Database &db, db::Transaction &t, const QDateTime &inicio, const QDateTime &fim)
{
    m_habitese.clear();
    db::Statement s = db.prepare(t, SqlDoPeriodo());
    s.setParam(u"DT_INICIO"_s, inicio);
    s.setParam(u"DT_FIM"_s, fim);
    s.execute(t);
    while (s.fetch()) {
        const int id = s.value(0).toInt();
        if (m_habitese.contains(id))
            continue;
        db::Row linha = s.row();
        linha.erase(linha.begin());
        m_habitese.insert(id, std::move(linha));
    }
}

// Gives nullopt for a work without a certificate, and for any work before le has run.
std::optional<db::Row> THabitesesDaLista::ultimoHabitese(int idObra)
{
    const auto it = m_habitese.constFind(idObra);
    if (it == m_habitese.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace vireo::exportacao

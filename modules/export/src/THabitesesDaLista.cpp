#include "vireo/export/THabitesesDaLista.h"

#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/export/TExportacao.h"

using namespace Qt::StringLiterals;

namespace vireo::exportacao {

QString THabitesesDaLista::Sql()
{
    // Latest date first; of two on the same date, the one saved last. The works' certificates
    // are found by the foreign-key index.
    return u"SELECT H3.ID_OBRA, H3.ID_HABITESE, H3.DT_HABITESE, H3.AREA, H3.CS_TIP_HABITESE\nFROM "_s +
           TExportacao::SqlObrasDoPeriodo() +
           u"  INNER JOIN HABITESE H3 ON (H3.ID_OBRA = PERIODO.ID_OBRA)\n"
            "ORDER BY H3.ID_OBRA, H3.DT_HABITESE DESC, H3.SEQUENCIAL_HABITESE DESC"_s;
}

void THabitesesDaLista::le(db::Database &db, db::Transaction &t, const QDateTime &inicio, const QDateTime &fim)
{
    m_habitese.clear();
    db::Statement s = db.prepare(t, Sql());
    s.setParam(u"DT_INICIO"_s, inicio);
    s.setParam(u"DT_FIM"_s, fim);
    s.execute(t);
    int anterior = 0;
    bool primeira = true;
    while (s.fetch()) {
        db::Row linha = s.row();
        const int id = linha.front().toInt();
        if (!primeira && id == anterior)
            continue;
        primeira = false;
        anterior = id;
        linha.erase(linha.begin());
        m_habitese.insert(id, std::move(linha));
    }
}

std::optional<db::Row> THabitesesDaLista::ultimoHabitese(int idObra)
{
    const auto it = m_habitese.constFind(idObra);
    if (it == m_habitese.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace vireo::exportacao

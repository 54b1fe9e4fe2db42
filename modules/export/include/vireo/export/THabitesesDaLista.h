#pragma once

#include "vireo/db/Database.h"
#include "vireo/db/Transaction.h"
#include "vireo/export/FonteHabitese.h"

#include <QDateTime>
#include <QHash>

namespace vireo::exportacao {

// The certificate lines of a whole export list, read with one query the first time one is
// asked for: for each listed work, its certificate with the latest date (of two on the same
// date, the one saved last).
class THabitesesDaLista : public FonteHabitese
{
public:
    THabitesesDaLista(db::Database &db, db::Transaction &tr, const QDateTime &inicio, const QDateTime &fim);

    std::optional<db::Row> ultimoHabitese(int idObra) override;

    // The certificates of the works listed for a period (:DT_INICIO, :DT_FIM), each work's
    // certificate line first.
    static QString SqlHabitesesDaLista();

private:
    void carrega();

    db::Database &m_db;
    db::Transaction &m_tr;
    QDateTime m_inicio;
    QDateTime m_fim;
    bool m_carregado = false;
    QHash<int, db::Row> m_habitese;
};

} // namespace vireo::exportacao

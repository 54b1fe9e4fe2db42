#pragma once

#include "vireo/db/Database.h"
#include "vireo/export/FonteHabitese.h"

#include <QHash>
#include <QString>

#include <vector>

namespace vireo::exportacao {

// The certificate lines of an export run: each listed work with its certificate of the latest
// date (of two on the same date, the one saved last), read by key for the works of the list,
// so that the list's rows carry no lookup of their own and the period is not searched again.
class THabitesesDaLista : public FonteHabitese
{
public:
    // Works whose certificates one statement reads.
    static constexpr int ObrasPorConsulta = 32;

    // The certificates of ObrasPorConsulta works (? marks): ID_OBRA, then the columns of a
    // certificate line's row; by work, the one to write first.
    static QString Sql();

    // Reads the certificates of the works (in any order, repeats allowed) in the run's
    // transaction.
    void le(db::Database &db, db::Transaction &t, std::vector<int> obras);

    std::optional<db::Row> ultimoHabitese(int idObra) override;

private:
    QHash<int, db::Row> m_habitese;
};

} // namespace vireo::exportacao

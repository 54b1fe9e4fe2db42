#pragma once

#include "vireo/db/Database.h"
#include "vireo/export/FonteHabitese.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <vector>

namespace vireo::exportacao {

// The certificate lines of an export run: each listed work with its certificate of the latest
// date (of two on the same date, the one saved last), read beside the list, so that the list's
// rows carry no lookup of their own.
class THabitesesDaLista : public FonteHabitese
{
public:
    // Works whose certificates one statement reads.
    static constexpr int ObrasPorConsulta = 32;

    // The certificates of ObrasPorConsulta works (? marks): ID_OBRA, then the columns of a
    // certificate line's row; by work, the one to write first.
    static QString SqlDasObras();
    // The same of the period's works (:DT_INICIO, :DT_FIM), in one statement.
    static QString SqlDoPeriodo();

    // Reads the certificates of the works (in any order, repeats allowed) by their keys: the
    // period is not searched again. A statement for every ObrasPorConsulta works.
    void le(db::Database &db, db::Transaction &t, std::vector<int> obras);
    // Reads the certificates of the period's works in one statement, which searches the period
    // again: on a server, where every statement is a round trip, that costs less.
    void le(db::Database &db, db::Transaction &t, const QDateTime &inicio, const QDateTime &fim);

    std::optional<db::Row> ultimoHabitese(int idObra) override;

private:
    QHash<int, db::Row> m_habitese;
};

} // namespace vireo::exportacao

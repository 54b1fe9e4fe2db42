#pragma once

#include "vireo/db/Database.h"
#include "vireo/export/FonteHabitese.h"

#include <QDateTime>
#include <QHash>
#include <QString>

namespace vireo::exportacao {

// The certificate lines of an export run: each work of the period with its certificate of
// the latest date (of two on the same date, the one saved last), read by one statement
// beside the list, so that the list's rows carry no lookup of their own.
class THabitesesDaLista : public FonteHabitese
{
public:
    // The certificates of the period's works (:DT_INICIO, :DT_FIM): ID_OBRA, then the columns
    // of a certificate line's row; by work, the one to write first.
    static QString Sql();

    // Reads the certificates of the period's works in the run's transaction.
    void le(db::Database &db, db::Transaction &t, const QDateTime &inicio, const QDateTime &fim);

    std::optional<db::Row> ultimoHabitese(int idObra) override;

private:
    QHash<int, db::Row> m_habitese;
};

} // namespace vireo::exportacao

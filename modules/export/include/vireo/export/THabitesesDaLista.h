#pragma once

#include "vireo/db/Database.h"
#include "vireo/export/FonteHabitese.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace vireo::exportacao {

// The certificate lines of an export list, read together with the list: the run's statement
// joins each listed work with its certificate of the latest date (of two on the same date,
// the one saved last), so the month's filter runs once.
class THabitesesDaLista : public FonteHabitese
{
public:
    // The columns the join adds, named H3_*, and the join itself for the work's key column.
    static QString SqlColunas();
    static QString SqlJuncao(const QString &colunaObra);
    // Column names of the joined certificate, in the order of a certificate line's row.
    static const QStringList &Colunas();

    // Keeps the certificate read with a listed row (none when the work has none).
    void guarda(int idObra, std::optional<db::Row> habitese);

    std::optional<db::Row> ultimoHabitese(int idObra) override;

private:
    QHash<int, db::Row> m_habitese;
};

} // namespace vireo::exportacao

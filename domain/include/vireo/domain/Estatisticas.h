#pragma once

#include "vireo/db/Database.h"

#include <QStringList>

namespace vireo::domain {

// Recomputes the selectivity of every index of the register's own tables. The engine
// computes it only when an index is built, so a register that grew from empty tables
// (through the program or a restore into a new database) keeps the figures of an empty
// table and the optimizer walks the wrong index or none: the month list of a 100,000-work
// register takes over 200 ms instead of 5 ms. Needs the right to alter the tables, which the
// application's account lacks: on a local file the step runs as the tables' owner; on a
// server it returns false, changing nothing, when refused.
// `tabelas`: only the indexes of those tables (all of the register's when empty).
bool RecalculaEstatisticas(db::Database &db, const QStringList &tabelas = {});

} // namespace vireo::domain

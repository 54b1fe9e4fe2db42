#pragma once

#include "vireo/db/DataSet.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace vireo::db {

class Field;
class Statement;
class Transaction;

// Whether a value changed: two nulls are the same, a null and a value are not.
bool sameValue(const Value &a, const Value &b);

// One row of a data set written into one table, found by its key fields only: an UPDATE of
// the columns that changed, an INSERT that leaves its nulls to the table's defaults and
// triggers and returns what the table gave the row, or a DELETE. A row that is no longer as
// it was read raises throwRowChanged().
struct KeyedRowWrite
{
    QString table;
    std::vector<Field *> fields; // the row's fields of the table
    std::vector<Field *> keys;
    std::function<QString(const Field *)> column;
    // Prepares the statement on the transaction; the caller may keep it for the next row.
    std::function<Statement &(const QString &sql)> statement;

    // The values the table gave an inserted row, by field name.
    std::vector<std::pair<QString, Value>> write(Transaction &tr, UpdateKind kind) const;
};

} // namespace vireo::db

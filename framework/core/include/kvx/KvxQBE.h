#pragma once

#include "vireo/db/Field.h"

#include <QString>
#include <QStringList>

#include <vector>

// The text side of query by example, shared by KvxQuery and KvxClientDataSet.
namespace kvx::qbe {

// How a field's origin becomes the column of its criterion. The layer's own origins are
// "TABLE.COLUMN"; an origin with a database in front ("IBVIREO.OBRA.NM_OBRA") loses it.
enum class OriginRule {
    DropDatabaseWhenTwoOrMoreDots, // KvxQuery
    DropDatabaseOnlyWithTwoDots,   // KvxClientDataSet: any other origin is the column whole
};

// The confirmation before a search without any condition.
QString GetAllTableQuestion();

// Splits a ";"-separated list of names.
void ListFieldNames(QStringList &list, const QString &names);

// The statement with the condition added before its GROUP BY / ORDER BY (after each part of a
// UNION); either empty gives the statement unchanged.
QString AddWhereClause(const QString &statement, const QString &condition);

// The criteria the fields' current values make, joined with " AND ": texts match what starts
// with them (case-insensitively), numbers and dates are compared with " = "; empty values,
// calculated and lookup fields, large objects and the excluded names take no part. Values are
// written as SQL literals (texts quoted with inner quotes doubled, numbers with "." ).
QString BuildQBESQL(const std::vector<vireo::db::Field *> &fields, const QString &noQBEFieldNames,
                    const QString &driverName, OriginRule rule);

} // namespace kvx::qbe

#pragma once

#include <QString>

namespace vireo::domain::SqlText {

// A text as an SQL string literal: single quotes, inner quotes doubled.
QString literal(const QString &text);

// A table, column, view or generator name put into SQL text as it is. Only plain
// identifiers (a letter, then letters, digits, "_" or "$") pass; anything else raises
// db::DbUsageError, so no outside text can change a statement through a name.
QString name(const QString &identifier);

bool isPlainName(const QString &identifier);

} // namespace vireo::domain::SqlText

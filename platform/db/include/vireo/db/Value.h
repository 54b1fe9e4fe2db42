#pragma once

#include <QString>
#include <QVariant>

namespace vireo::db {

// Values travel as QVariant: an invalid QVariant is SQL NULL; text is QString, SMALLINT and
// INTEGER are int, BIGINT is qint64, DOUBLE/FLOAT is double, dialect-1 DATE is QDateTime
// (local wall-clock time, no time zone), text BLOB is QString, binary BLOB is QByteArray,
// exact NUMERIC/DECIMAL is double (or decimal text when the connection enables BCD).
using Value = QVariant;

inline Value null() { return QVariant(); }
inline bool isNull(const Value &v) { return !v.isValid() || v.isNull(); }

enum class ColumnType {
    Unknown,
    Varchar,
    Char,
    SmallInt,
    Integer,
    BigInt,
    Float,
    Double,
    Numeric,   // scaled integer
    DateTime,  // dialect-1 DATE, or TIMESTAMP
    Date,      // dialect-3 DATE
    Time,
    TextBlob,
    BinaryBlob,
    Boolean,
};

QString columnTypeName(ColumnType t);

struct ColumnInfo
{
    QString name;      // column (field) name in its relation, or the expression's name
    QString alias;     // name in the select list (what callers look columns up by)
    QString relation;  // table or view the column comes from, empty for an expression
    ColumnType type = ColumnType::Unknown;
    int size = 0;      // characters for text, bytes otherwise
    int scale = 0;     // decimal digits after the point for Numeric
    bool nullable = true;
    int subType = 0;
    int charSet = 0;

    // "TABLE.COLUMN", or empty for an expression.
    QString origin() const { return relation.isEmpty() ? QString() : relation + u'.' + name; }
};

} // namespace vireo::db

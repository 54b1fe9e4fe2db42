#pragma once

#include <QString>
#include <QVariant>

namespace qor {

// A column/value pair of a statement. Value is put into the SQL text exactly as given: an SQL
// literal ('text' with inner quotes doubled, a number, null) or a :NAME parameter marker.
struct TFieldValue
{
    QString Field;
    QString Value;
    bool InWhere = false;

    // Set by TFieldValues::AddParam: the marker's name and the value bound to it.
    QString ParamName;
    QVariant Param;

    QString DisplayName() const { return Field.toUpper(); }
    // True while Value is still this item's parameter marker.
    bool IsParam() const { return !ParamName.isEmpty() && Value == u':' + ParamName; }
};

} // namespace qor

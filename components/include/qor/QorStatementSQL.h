#pragma once

#include "qor/FieldValues.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

namespace qor {

enum class TSQLType { stDelete, stInsert, stUpdate };

// Writes the text of one INSERT, UPDATE or DELETE from column/value pairs; running it is the
// caller's business. The whole text, values included, comes out in upper case. Values given
// as literals go into the text as they are, so the caller quotes them; values from users are
// added with TFieldValues::AddParam and bound from Params().
class QorStatementSQL
{
public:
    TSQLType SQLType() const { return m_type; }
    void setSQLType(TSQLType type) { m_type = type; }
    const QString &TableName() const { return m_table; }
    // Stored upper-cased, without surrounding blanks.
    void setTableName(const QString &name);
    TFieldValues &FieldValues() { return m_values; }
    const TFieldValues &FieldValues() const { return m_values; }
    void setFieldValues(const TFieldValues &values) { m_values = values; }

    // The statement of SQLType.
    QString SQL() const;
    QString MontaInsertSQL() const;
    QString MontaUpdateSQL() const;
    QString MontaDeleteSQL() const;

    // The parameters of SQL(), by marker name, in order of first use.
    QList<std::pair<QString, QVariant>> Params() const;

private:
    QString condicoes() const;

    TSQLType m_type = TSQLType::stInsert;
    QString m_table;
    TFieldValues m_values;
};

} // namespace qor

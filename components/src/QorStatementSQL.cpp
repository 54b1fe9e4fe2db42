/*
 * Builds an INSERT, UPDATE or DELETE statement from a table name and the entries in m_values. SQL
 * picks the builder by type, and condicoes supplies the WHERE part for UPDATE and DELETE. Params
 * returns the values for the markers in that text, so take both without changing entries or type
 * in between.
 */
#include "qor/QorStatementSQL.h"

#include "qor/Clipper.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace qor {

void QorStatementSQL::setTableName(const QString &name) { m_table = AllTrim(name).toUpper(); }

QString QorStatementSQL::condicoes() const
{
    QStringList conds;
    for (int i = 0; i < m_values.Count(); ++i) {
        const TFieldValue &v = m_values.Items(i);
        if (!v.InWhere)
            continue;
        // In SQL a comparison = NULL is never true, so the text null, in either case, gets IS.
        const bool nulo = v.Value.toLower() == u"null";
        conds << v.Field + (nulo ? u" IS "_s : u" = "_s) + v.Value;
    }
    return conds.join(u" AND "_s);
}

QString QorStatementSQL::MontaInsertSQL() const
{
    QStringList campos;
    QStringList valores;
    for (int i = 0; i < m_values.Count(); ++i) {
        campos << m_values.Items(i).Field;
        valores << m_values.Items(i).Value;
    }
    const QString sql = u"INSERT INTO "_s + m_table + u" ("_s + campos.join(u", "_s)
        + u") VALUES ("_s + valores.join(u", "_s) + u")"_s;
    // Upper-cases literal values too; bound values are not in the text and keep their case.
    return sql.toUpper();
}

QString QorStatementSQL::MontaUpdateSQL() const
{
    QStringList set;
    // Entries marked InWhere are listed here as well as in the WHERE part.
    for (int i = 0; i < m_values.Count(); ++i)
        set << m_values.Items(i).Field + u" = "_s + m_values.Items(i).Value;
    QString sql = u"UPDATE "_s + m_table + u" SET "_s + set.join(u", "_s);
    const QString where = condicoes();
    if (!where.isEmpty())
        sql += u" WHERE "_s + where;
    return sql.toUpper();
}

QString QorStatementSQL::MontaDeleteSQL() const
{
    QString sql = u"DELETE FROM "_s + m_table;
    const QString where = condicoes();
    // With no InWhere entry there is no WHERE, and the statement applies to the whole table.
    if (!where.isEmpty())
        sql += u" WHERE "_s + where;
    return sql.toUpper();
}

QString QorStatementSQL::SQL() const
{
    switch (m_type) {
    case TSQLType::stDelete:
        return MontaDeleteSQL();
    case TSQLType::stInsert:
        return MontaInsertSQL();
    case TSQLType::stUpdate:
        return MontaUpdateSQL();
    }
    return MontaInsertSQL();
}

QList<std::pair<QString, QVariant>> QorStatementSQL::Params() const
{
    QList<std::pair<QString, QVariant>> out;
    for (int i = 0; i < m_values.Count(); ++i) {
        const TFieldValue &v = m_values.Items(i);
        // A DELETE contains only the InWhere entries, so other parameters would have no marker to
        // bind to.
        if (!v.IsParam() || (m_type == TSQLType::stDelete && !v.InWhere))
            continue;
        out.append({v.ParamName, v.Param});
    }
    return out;
}

} // namespace qor

/*
 * Turns the values typed into a data set's fields into an SQL condition and puts that condition
 * into a statement. BuildQBESQL makes one bracketed criterion per filled field and joins them with
 * AND; AddWhereClause places the result before GROUP BY and ORDER BY. With nothing typed the
 * condition is empty and the statement comes back unchanged.
 */
#include "kvx/KvxQBE.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace kvx::qbe {

using vireo::db::Field;
using vireo::db::FieldKind;
using vireo::db::FieldType;

namespace {

QString quoted(const QString &text)
{
    QString s = text;
    // A quote inside the text is doubled so that it does not end the literal: O'Neil becomes
    // 'O''Neil'.
    s.replace(u'\'', u"''"_s);
    return u'\'' + s + u'\'';
}

QString columnOf(const Field &f, OriginRule rule)
{
    QString column = f.origin();
    if (column.isEmpty())
        return f.fieldName();
    const qsizetype dots = column.count(u'.');
    // Both rules turn "DB.T.C" into "T.C" and keep "T.C". They differ from three dots on:
    // "X.DB.T.C" loses its first part under the first rule and stays whole under the other.
    const bool drop = rule == OriginRule::DropDatabaseWhenTwoOrMoreDots ? dots >= 2 : dots == 2;
    return drop ? column.mid(column.indexOf(u'.') + 1) : column;
}

} // namespace

QString GetAllTableQuestion()
{
    return u"Todos os registros desta tabela serão recuperados.\r Esta operação pode levar alguns minutos. "
           "Confirma a operação?"_s;
}

void ListFieldNames(QStringList &list, const QString &names)
{
    list.clear();
    for (const QString &n : names.split(u';')) {
        // Blanks and empty parts are dropped: "A; B;;" gives A and B.
        const QString name = n.trimmed();
        if (!name.isEmpty())
            list << name;
    }
}

QString BuildQBESQL(const std::vector<Field *> &fields, const QString &noQBEFieldNames, const QString &driverName,
                    OriginRule rule)
{
    QStringList excluded;
    ListFieldNames(excluded, noQBEFieldNames);
    QStringList criteria;
    for (const Field *f : fields) {
        const QString text = f->asString();
        // Fields left empty set no condition; fields that are not data, blobs and the excluded
        // names are passed over even when filled.
        if (text.isEmpty() || f->fieldKind() != FieldKind::Data || f->isBlob() ||
            excluded.contains(f->fieldName(), Qt::CaseInsensitive))
            continue;
        QString column = columnOf(*f, rule);
        QString op;
        QString value;
        switch (f->dataType()) {
        case FieldType::String:
        case FieldType::FixedChar:
            column = u"UPPER("_s + column + u')';
            op = u" LIKE "_s;
            // Matches beginnings without regard to case: "ann" in NAME gives (UPPER(NAME) LIKE
            // 'ANN%').
            value = quoted(text.toUpper() + u'%');
            break;
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::Word:
            op = u" = "_s;
            value = QString::number(f->asLargeInt());
            break;
        case FieldType::Float:
        case FieldType::Currency:
            // An SQL number: "." whatever the program's decimal separator.
            op = u" = "_s;
            value = QString::number(f->asFloat(), 'g', 15);
            break;
        case FieldType::Date:
        case FieldType::DateTime: {
            // The time of day in the typed value is ignored.
            const QDate d = f->asDateTime().date();
            const QString dmy = d.toString(u"dd/MM/yyyy"_s);
            op = u" = "_s;
            // Here and in the next branch the column itself is turned into day-first text, so its
            // time of day does not prevent a match. Other drivers compare the bare column with a
            // month-first literal.
            if (driverName == u"ORACLE") {
                column = u"TO_CHAR("_s + column + u", 'dd/mm/yyyy')"_s;
                value = quoted(dmy);
            } else if (driverName == u"MSSQL" || driverName == u"SYBASE") {
                column = u"convert(varchar, "_s + column + u", 103)"_s;
                value = quoted(dmy);
            } else {
                value = quoted(d.toString(u"MM/dd/yyyy"_s));
            }
            break;
        }
        default:
            // Leaves the switch and goes on with the next field, so other types add no criterion.
            continue;
        }
        criteria << u'(' + column + op + value + u')';
    }
    return criteria.join(u" AND "_s);
}

QString AddWhereClause(const QString &statement, const QString &condition)
{
    if (statement.isEmpty() || condition.isEmpty())
        return statement;
    const QString upper = statement.toUpper();
    // The clauses are found by plain text search in an upper-case copy, and the positions are then
    // used on the original statement. In "SELECT * FROM T ORDER BY N" ORDER BY is at 17, so the
    // head is the first 16 characters.
    const qsizetype u = upper.indexOf(u"UNION"_s) + 1;
    const qsizetype g = upper.indexOf(u"GROUP BY"_s) + 1;
    const qsizetype o = upper.indexOf(u"ORDER BY"_s) + 1;
    const QString join = upper.contains(u"WHERE"_s) ? u" AND "_s : u" WHERE "_s;
    // Positions are 1-based, 0 when absent.
    const auto span = [&](qsizetype from, qsizetype to) { return statement.mid(from - 1, to - from); };
    const qsizetype end = statement.size() + 1;
    QString unionHead, unionTail, head, groupTail, orderTail;
    if (u > 0) {
        unionHead = statement.left(u - 1);
        unionTail = span(u, o > 0 ? o : (g > 0 ? g : end));
    }
    if (g > 0) {
        head = statement.left(g - 1);
        if (o > 0) {
            groupTail = span(g, o);
            orderTail = span(o, end);
        } else {
            groupTail = span(g, end);
        }
    } else if (o > 0) {
        head = statement.left(o - 1);
        orderTail = span(o, end);
    } else {
        head = statement;
    }
    // With a UNION the condition is added to both halves, so its columns must be valid in both.
    QString result = u > 0 ? unionHead + join + condition + u' ' + unionTail + join + condition : head + join + condition;
    // The tails go back after the condition, because SQL wants WHERE before GROUP BY and ORDER BY.
    if (!groupTail.isEmpty())
        result += u"  "_s + groupTail;
    if (!orderTail.isEmpty())
        result += u"  "_s + orderTail;
    return result;
}

} // namespace kvx::qbe

/*
 * Turns one row's pending change into a parameterised UPDATE, INSERT or DELETE and runs it in the
 * caller's transaction. Table, fields, keys, column naming and statement supply all come from the
 * KeyedRowWrite object, so the same code serves differently prepared statements. Rows are located
 * by the old key values, and an update or delete that affects no row ends in throwRowChanged. Only
 * an insert can return column values.
 */
#include "vireo/db/KeyedRowWrite.h"

#include "vireo/db/Field.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/db/UpdateSql.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace vireo::db {

bool sameValue(const Value &a, const Value &b)
{
    // Two nulls count as equal and a null differs from any value, so a field going from null to
    // null is not written.
    if (isNull(a) || isNull(b))
        return isNull(a) == isNull(b);
    return a == b;
}

std::vector<std::pair<QString, Value>> KeyedRowWrite::write(Transaction &tr, UpdateKind kind) const
{
    QStringList where;
    std::vector<Value> keyValues;
    for (const Field *k : keys) {
        where << column(k) + u" = ?"_s;
        // The old value finds the row even when the key itself was edited. A null old key matches
        // nothing, since SQL never finds "= NULL" true.
        keyValues.push_back(k->oldValue());
    }

    switch (kind) {
    case UpdateKind::Modify: {
        QStringList sets;
        std::vector<Value> values;
        for (const Field *f : fields) {
            if (sameValue(f->newValue(), f->oldValue()))
                continue;
            sets << column(f) + u" = ?"_s;
            values.push_back(f->newValue());
        }
        // With nothing changed no statement runs, so a row deleted meanwhile by others goes
        // unnoticed here.
        if (sets.isEmpty())
            return {};
        // Marks are positional: with only NAME changed and key ID, "SET NAME = ? WHERE ID = ?"
        // takes the new NAME, then the old ID.
        values.insert(values.end(), keyValues.begin(), keyValues.end());
        Statement &st =
            statement(u"UPDATE %1 SET %2 WHERE %3"_s.arg(table, sets.join(u", "_s), where.join(u" AND "_s)));
        st.setParams(values);
        st.execute(tr);
        if (st.rowsAffected() == 0)
            throwRowChanged();
        return {};
    }
    case UpdateKind::Insert: {
        QStringList cols, marks, returning;
        std::vector<Value> values;
        std::vector<const Field *> returned;
        for (const Field *f : fields) {
            // returning and returned grow together, so result column i belongs to returned[i] when
            // the row is read below.
            if (!f->isBlob()) {
                returning << column(f);
                returned.push_back(f);
            }
            if (f->isNull())
                continue; // the table's default or trigger applies
            cols << column(f);
            marks << u"?"_s;
            values.push_back(f->newValue());
        }
        QString sql = cols.isEmpty() ? u"INSERT INTO %1 DEFAULT VALUES"_s.arg(table)
                                     : u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(table, cols.join(u", "_s),
                                                                               marks.join(u", "_s));
        if (!returning.isEmpty())
            sql += u" RETURNING "_s + returning.join(u", "_s);
        Statement &st = statement(sql);
        st.setParams(values);
        st.execute(tr);
        std::vector<std::pair<QString, Value>> out;
        if (!returned.empty() && st.fetch())
            for (size_t i = 0; i < returned.size(); ++i)
                out.emplace_back(returned[i]->fieldName(), st.value(int(i)));
        st.closeCursor();
        return out;
    }
    case UpdateKind::Delete: {
        Statement &st = statement(u"DELETE FROM %1 WHERE %2"_s.arg(table, where.join(u" AND "_s)));
        st.setParams(keyValues);
        st.execute(tr);
        if (st.rowsAffected() == 0)
            throwRowChanged();
        return {};
    }
    }
    return {};
}

} // namespace vireo::db

/*
 * Writes one data set row back to the database with the SQL text held for its kind of change.
 * apply() prepares the text on first use and keeps the statement per kind, fills its parameters by
 * name from the row's fields, and hands back any returned columns as alias and value pairs.
 * Without result columns, an update or delete that touches no row raises the conflict error.
 */
#include "vireo/db/UpdateSql.h"

#include "vireo/db/FbError.h"
#include "vireo/db/Transaction.h"

using namespace Qt::StringLiterals;

namespace vireo::db {

namespace {

QString kindName(UpdateKind kind)
{
    switch (kind) {
    case UpdateKind::Insert: return u"inclusão"_s;
    case UpdateKind::Modify: return u"alteração"_s;
    case UpdateKind::Delete: return u"exclusão"_s;
    }
    return QString();
}

} // namespace

void throwRowChanged()
{
    // The engine's own code for a row changed by someone else, so that callers translate it
    // as they translate the engine's conflicts.
    throw FbError({gds::UpdateConflict}, -913,
                  u"O registro foi alterado ou excluído por outro usuário."_s);
}

UpdateSql::UpdateSql(QObject *parent) : QObject(parent) {}
UpdateSql::~UpdateSql() = default;

const QString &UpdateSql::sql(UpdateKind kind) const { return m_sql[int(kind)]; }

void UpdateSql::setSql(UpdateKind kind, const QString &sql)
{
    m_sql[int(kind)] = sql;
    // The cached statement belongs to the old text; erasing it makes apply() prepare the new one.
    m_prepared.erase(int(kind));
}

std::vector<std::pair<QString, Value>> UpdateSql::apply(Database &db, Transaction &tr, DataSet &dataSet,
                                                        UpdateKind kind)
{
    const QString &text = m_sql[int(kind)];
    if (text.trimmed().isEmpty())
        throw DbUsageError(u"O objeto de atualização %1 não tem comando de %2."_s
                               .arg(objectName(), kindName(kind)));
    Prepared &p = m_prepared[int(kind)];
    // A statement belongs to the connection it was prepared on, so another handle forces a new
    // one.
    if (!p.statement.isValid() || p.on != db.handle()) {
        p.statement = db.prepare(tr, text);
        p.on = db.handle();
    }
    Statement &st = p.statement;
    st.clearParams();
    for (const QString &name : st.paramNames()) {
        // A field with the exact name wins. Otherwise OLD_ID is cut to ID and takes that field's
        // old value, and names that match nothing are bound as null.
        if (const Field *f = dataSet.findField(name)) {
            st.setParam(name, f->newValue());
        } else if (name.startsWith(u"OLD_"_s)) {
            const Field *old = dataSet.findField(name.mid(4));
            st.setParam(name, old ? old->oldValue() : Value());
        } else {
            st.setParam(name, Value());
        }
    }
    st.execute(tr);
    std::vector<std::pair<QString, Value>> returned;
    if (st.columnCount() > 0) {
        if (st.fetch())
            for (int i = 0; i < st.columnCount(); ++i)
                returned.emplace_back(st.columns()[size_t(i)].alias, st.value(i));
        // The statement is kept for the next row, so its cursor must not stay open.
        st.closeCursor();
    } else if ((st.kind() == StatementKind::Update || st.kind() == StatementKind::Delete) && st.rowsAffected() == 0) {
        throwRowChanged();
    }
    return returned;
}

} // namespace vireo::db

#include "vireo/db/UpdateSql.h"

#include "vireo/db/FbError.h"
#include "vireo/db/Transaction.h"

namespace vireo::db {

namespace {

QString kindName(UpdateKind kind)
{
    switch (kind) {
    case UpdateKind::Insert: return QStringLiteral("inclusão");
    case UpdateKind::Modify: return QStringLiteral("alteração");
    case UpdateKind::Delete: return QStringLiteral("exclusão");
    }
    return QString();
}

} // namespace

void throwRowChanged()
{
    // The engine's own code for a row changed by someone else, so that callers translate it
    // as they translate the engine's conflicts.
    throw FbError({gds::UpdateConflict}, -913,
                  QStringLiteral("O registro foi alterado ou excluído por outro usuário."));
}

UpdateSql::UpdateSql(QObject *parent) : QObject(parent) {}
UpdateSql::~UpdateSql() = default;

const QString &UpdateSql::sql(UpdateKind kind) const { return m_sql[int(kind)]; }

void UpdateSql::setSql(UpdateKind kind, const QString &sql)
{
    m_sql[int(kind)] = sql;
    m_prepared.erase(int(kind));
}

std::vector<std::pair<QString, Value>> UpdateSql::apply(Database &db, Transaction &tr, DataSet &dataSet,
                                                        UpdateKind kind)
{
    const QString &text = m_sql[int(kind)];
    if (text.trimmed().isEmpty())
        throw DbUsageError(QStringLiteral("O objeto de atualização %1 não tem comando de %2.")
                               .arg(objectName(), kindName(kind)));
    Prepared &p = m_prepared[int(kind)];
    if (!p.statement.isValid() || p.on != db.handle()) {
        p.statement = db.prepare(tr, text);
        p.on = db.handle();
    }
    Statement &st = p.statement;
    st.clearParams();
    for (const QString &name : st.paramNames()) {
        if (const Field *f = dataSet.findField(name)) {
            st.setParam(name, f->newValue());
        } else if (name.startsWith(QStringLiteral("OLD_"))) {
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
        st.closeCursor();
    } else if ((st.kind() == StatementKind::Update || st.kind() == StatementKind::Delete) && st.rowsAffected() == 0) {
        throwRowChanged();
    }
    return returned;
}

} // namespace vireo::db

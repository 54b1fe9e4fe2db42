#include "vireo/domain/Estatisticas.h"

#include "vireo/db/FbError.h"
#include "vireo/db/Transaction.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace vireo::domain {

bool RecalculaEstatisticas(db::Database &db)
{
    // Dialect 1 has no quoted names: only plain ones reach the statement.
    static const QRegularExpression plainName(u"^[A-Z][A-Z0-9_$]*$"_s);
    try {
        db::Transaction t = db.startTransaction();
        QStringList names;
        for (const db::Row &r : t.queryAll(u"SELECT TRIM(I.RDB$INDEX_NAME) FROM RDB$INDICES I "
                                           u"JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = I.RDB$RELATION_NAME "
                                           u"WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0"_s)) {
            const QString name = r[0].toString();
            if (plainName.match(name).hasMatch())
                names << name;
        }
        for (const QString &name : names)
            t.executeImmediate(u"SET STATISTICS INDEX "_s + name);
        t.commit();
        return true;
    } catch (const db::FbError &e) {
        qWarning("Estatísticas dos índices não recalculadas: %s", e.what());
        return false;
    }
}

} // namespace vireo::domain

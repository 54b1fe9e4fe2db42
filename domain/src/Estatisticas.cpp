/*
 * Recomputes the index statistics of the user tables, or of the tables named by the caller. The
 * work is first tried on the given connection; if that lacks the privilege and the database is
 * local, it is repeated on a second connection opened as the tables' owner. Database errors end in
 * a logged warning and false.
 */
#include "vireo/domain/Estatisticas.h"

#include "vireo/db/FbError.h"
#include "vireo/db/Transaction.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace vireo::domain {

namespace {

constexpr std::intptr_t kNoPrivilege = 335544352; // isc_no_priv

void recalcula(db::Database &db, const QStringList &tabelas)
{
    // Dialect 1 has no quoted names: only plain ones reach the statement.
    static const QRegularExpression plainName(u"^[A-Z][A-Z0-9_$]*$"_s);
    db::Transaction t = db.startTransaction();
    QStringList names;
    // The system tables pad names with blanks, so both are trimmed; otherwise the name pattern and
    // the table comparison below would not match.
    for (const db::Row &r : t.queryAll(u"SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME) FROM RDB$INDICES I "
                                       u"JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = I.RDB$RELATION_NAME "
                                       u"WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0"_s)) {
        const QString name = r[0].toString();
        // An empty table list means no filter. Names in the list must match the stored spelling
        // exactly.
        if (plainName.match(name).hasMatch() && (tabelas.isEmpty() || tabelas.contains(r[1].toString())))
            names << name;
    }
    for (const QString &name : names)
        t.executeImmediate(u"SET STATISTICS INDEX "_s + name);
    t.commit();
}

} // namespace

bool RecalculaEstatisticas(db::Database &db, const QStringList &tabelas)
{
    // The outer try also covers the second attempt: an error thrown inside the inner handler is
    // not caught there and lands in the outer one.
    try {
        try {
            recalcula(db, tabelas);
        } catch (const db::FbError &e) {
            // A local file is opened without a password check: whoever may open it may act as
            // the tables' owner, which the application's account is not.
            if (!e.hasCode(kNoPrivilege) || db.params().isRemote())
                throw;
            // Works on a copy, so the caller's connection keeps its own user.
            db::ConnectionParams dono = db.params();
            dono.userName = db.scalar(u"SELECT TRIM(RDB$OWNER_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'OBRA'"_s)
                                .toString();
            dono.password.clear();
            db::Database comoDono = db::Database::attach(dono);
            recalcula(comoDono, tabelas);
            comoDono.detach();
        }
        return true;
    } catch (const db::FbError &e) {
        qWarning("Estatísticas dos índices não recalculadas: %s", e.what());
        return false;
    }
}

} // namespace vireo::domain

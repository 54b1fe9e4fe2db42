/*
 * Brings the application's account on a remote server into line with the given password and the
 * schema's rights. ensureAppAccount refuses embedded databases and empty passwords, then creates
 * the account, or alters its password when a trial login is refused. The grants come last because
 * they need an existing account, and the returned changes tell what was done.
 */
#include "vireo/domain/AppAccount.h"

#include "vireo/db/FbError.h"
#include "vireo/domain/Schema.h"

using namespace Qt::StringLiterals;

namespace vireo::domain {

namespace {

// DDL takes no parameters: the password goes in as a quoted literal.
QString quoted(const QString &text)
{
    QString r = text;
    // Doubling keeps an inner quote from ending the literal: ab'c becomes 'ab''c'.
    r.replace(u'\'', u"''"_s);
    return u'\'' + r + u'\'';
}

int rightsCount(db::Database &db, const QString &account)
{
    return db.scalar(u"SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = ?"_s, {db::Value(account)}).toInt();
}

bool passwordAccepted(const db::ConnectionParams &adminParams, const QString &account, const QString &password)
{
    db::ConnectionParams p = adminParams;
    p.userName = account;
    p.password = password;
    try {
        db::Database::attach(p).detach();
        return true;
    } catch (const db::FbError &e) {
        // Only a refused login means a wrong password; any other error passes on, so a failed
        // connection never leads to ALTER USER.
        if (e.hasCode(db::gds::LoginFailed))
            return false;
        throw;
    }
}

} // namespace

AppAccountChanges ensureAppAccount(db::Database &adminDb, const QString &appPassword)
{
    if (!adminDb.params().isRemote())
        throw db::DbUsageError(u"A conta da aplicação só existe num servidor Firebird."_s);
    if (appPassword.isEmpty())
        throw db::DbUsageError(u"A senha da conta da aplicação (APP_PASSWORD) está vazia."_s);
    const QString account = Schema::usuarioAplicacao();
    AppAccountChanges changes;
    const bool exists = adminDb.scalar(u"SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = ? AND SEC$PLUGIN = 'Srp'"_s,
                                       {db::Value(account)})
                            .toInt() > 0;
    if (!exists) {
        adminDb.executeCommitted(u"CREATE USER %1 PASSWORD %2 USING PLUGIN Srp"_s.arg(account, quoted(appPassword)));
        changes.accountCreated = true;
    } else if (!passwordAccepted(adminDb.params(), account, appPassword)) {
        adminDb.executeCommitted(u"ALTER USER %1 PASSWORD %2 USING PLUGIN Srp"_s.arg(account, quoted(appPassword)));
        changes.passwordChanged = true;
    }
    const int before = rightsCount(adminDb, account);
    for (const QString &grant : Schema::direitosAplicacao())
        adminDb.executeCommitted(grant);
    // The grants run on every call, so the result is the growth in privilege rows: 12 before and
    // 15 after give 3.
    changes.rightsGranted = rightsCount(adminDb, account) - before;
    return changes;
}

} // namespace vireo::domain

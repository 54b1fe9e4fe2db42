/*
 * Checks logins against USUARIOS, changes passwords and answers questions about the accounts. A
 * stored password is either a hash or an older scrambled text: matches() accepts both, and
 * CheckLogin replaces the older kind with a hash once the password has matched. Refusals come back
 * as text through an optional pointer, emptied at the start of each call.
 */
#include "vireo/host/UserAccounts.h"

#include "qor/CodePages.h"
#include "vireo/db/FbError.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/PasswordHash.h"
#include "vireo/domain/Paths.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace vireo::host {

using domain::PasswordHash;

UserAccounts::UserAccounts(db::Database db) : m_db(std::move(db)) {}

QString UserAccounts::storedPassword(const QString &password) { return PasswordHash::hash(password); }

bool UserAccounts::isLegacy(const QString &stored) { return !PasswordHash::isHash(stored); }

bool UserAccounts::matches(const QString &login, const QString &stored, const QString &password)
{
    if (!isLegacy(stored))
        return PasswordHash::verify(stored, password);
    // The scrambling depends on the login, so without one it cannot be undone.
    if (login.isEmpty())
        return false;
    // The older program scrambled the bytes of the Windows-1252 text: undo it on the bytes.
    const QString bytes = QString::fromLatin1(qor::toWindows1252(stored));
    // Latin-1 carries each byte as the character of the same number: a euro sign, 0x80 in
    // Windows-1252, goes through Cript as U+0080.
    const QString plain = qor::fromWindows1252(domain::VireoLib::Cript(login, bytes).toLatin1());
    return plain == password;
}

namespace {

void refuse(QString *refusal, const QString &why)
{
    if (refusal)
        *refusal = why;
}

} // namespace

int UserAccounts::CheckLogin(const QString &login, const QString &password, QString *refusal)
{
    refuse(refusal, QString());
    const std::vector<db::Row> rows = m_db.queryAll(
        u"SELECT ID_USUARIO, ID_PASS, CS_ACESSO FROM USUARIOS WHERE ID_USUARIO = CAST(? AS VARCHAR(255))"_s, {login});
    if (rows.empty()) {
        refuse(refusal, u"Usuário não cadastrado."_s);
        return 0;
    }
    // The login as the table holds it serves the unscrambling and the update below.
    const QString id = rows.front()[0].toString();
    const QString stored = rows.front()[1].toString();
    if (!matches(id, stored, password)) {
        refuse(refusal, u"Senha incorreta."_s);
        return 0;
    }
    if (isLegacy(stored)) {
        try {
            // Comparing the old value too means a password changed in the meantime is not
            // overwritten.
            m_db.executeCommitted(
                u"UPDATE USUARIOS SET ID_PASS = ? WHERE ID_USUARIO = ? AND ID_PASS = ?"_s,
                {storedPassword(password), id, stored});
        } catch (const db::FbError &e) {
            // A column still too narrow for a hash keeps the old value; the login stands.
            qWarning().noquote() << u"A senha de %1 não pôde ser convertida: %2"_s.arg(id, e.message());
        }
    }
    return rows.front()[2].toInt();
}

bool UserAccounts::ChangePassword(const QString &login, const QString &newPassword, QString *refusal)
{
    refuse(refusal, QString());
    if (!exists(login)) {
        refuse(refusal, u"Usuário não cadastrado."_s);
        return false;
    }
    m_db.executeCommitted(u"UPDATE USUARIOS SET ID_PASS = ? WHERE ID_USUARIO = CAST(? AS VARCHAR(255))"_s,
                          {storedPassword(newPassword), login});
    return true;
}

bool UserAccounts::exists(const QString &login)
{
    return !m_db.queryAll(u"SELECT ID_USUARIO FROM USUARIOS WHERE ID_USUARIO = CAST(? AS VARCHAR(255))"_s, {login}).empty();
}

// Counts the login's own row when it has level 3 and no other row has. With administrators A and B
// the count for A is 0, because B exists; it is also 0 for a user of a lower level.
bool UserAccounts::isLastAdministrator(const QString &login)
{
    const std::vector<db::Row> rows = m_db.queryAll(
        u"SELECT COUNT(*) FROM USUARIOS WHERE CS_ACESSO = 3 AND ID_USUARIO = CAST(? AS VARCHAR(255)) "
        u"AND NOT EXISTS (SELECT 1 FROM USUARIOS O WHERE O.CS_ACESSO = 3 AND O.ID_USUARIO <> CAST(? AS VARCHAR(255)))"_s,
        {login, login});
    return !rows.empty() && rows.front()[0].toInt() > 0;
}

} // namespace vireo::host

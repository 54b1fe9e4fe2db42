#pragma once

#include "vireo/db/Database.h"

#include <QString>

namespace vireo::host {

// The application's users (table USUARIOS) as the login, the password change and the user
// window see them. Passwords are stored as salted hashes (PasswordHash). A value scrambled
// with Cript by an older installation is still accepted at login and is replaced by a hash
// on that first successful login.
class UserAccounts
{
public:
    explicit UserAccounts(db::Database db);

    // The user's access level, or 0 when refused; *refusal then says why ("Usuário não
    // cadastrado." or "Senha incorreta."; empty for a stored level of 0). The password is
    // compared exactly. Nothing is shown: the caller tells the user.
    int CheckLogin(const QString &login, const QString &password, QString *refusal = nullptr);
    // Stores the new password of the user; false with "Usuário não cadastrado." in *refusal
    // when there is no such user. Database errors pass on.
    bool ChangePassword(const QString &login, const QString &newPassword, QString *refusal = nullptr);
    // True when a user of this login exists.
    bool exists(const QString &login);
    // True when the user is stored as an administrator (level 3) and no other user is: a
    // lower level for him would leave nobody to maintain users, copies and restores.
    bool isLastAdministrator(const QString &login);

    // What ID_PASS holds for a password.
    static QString storedPassword(const QString &password);
    // Whether a stored value (a hash, or an older scrambled value) is the password's.
    static bool matches(const QString &login, const QString &stored, const QString &password);
    // True for a value scrambled by an older installation.
    static bool isLegacy(const QString &stored);

private:
    db::Database m_db;
};

} // namespace vireo::host

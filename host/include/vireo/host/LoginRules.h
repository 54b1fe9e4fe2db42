#pragma once

#include <QString>

namespace vireo::host {

// The checks of the login and password windows. Each gives the error to show, or an empty
// text when the window may close confirmed.
class LoginRules
{
public:
    static constexpr int MaxPasswordLength = 8;

    // The login window's confirmation; the retype field counts only when it is shown.
    static QString loginConfirm(const QString &password, const QString &retype, bool retypeVisible);

    enum class PasswordChange { Ok, WrongCurrent, Mismatch, Empty };
    // The password window's OK: the current password is compared without regard to case
    // with the one typed at login.
    static PasswordChange passwordChange(const QString &current, const QString &loginPassword,
                                         const QString &newPassword, const QString &retype);
    static QString message(PasswordChange result);
    // Shown before the password window to a user who logged in with the initial password.
    static QString initialPasswordText();
};

} // namespace vireo::host

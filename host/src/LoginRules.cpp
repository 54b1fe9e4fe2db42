/*
 * Checks the passwords typed at login and in the password change, and supplies the texts shown to
 * the user. The login check returns its message directly, while the password change returns a
 * result that message turns into text.
 */
#include "vireo/host/LoginRules.h"

using namespace Qt::StringLiterals;

namespace vireo::host {

QString LoginRules::loginConfirm(const QString &password, const QString &retype, bool retypeVisible)
{
    // A hidden retype field is ignored. A mismatch is reported before an empty password.
    if (retypeVisible && retype != password)
        return u"As senhas digitadas não coincidem."_s;
    if (!password.isEmpty() && (!retypeVisible || !retype.isEmpty()))
        return QString();
    return u"Deve ser informado uma senha."_s;
}

LoginRules::PasswordChange LoginRules::passwordChange(const QString &current, const QString &loginPassword,
                                                      const QString &newPassword, const QString &retype)
{
    // The current password matches in either case, "ABC" for "abc", while the new one and its
    // retype must agree exactly.
    if (current.compare(loginPassword, Qt::CaseInsensitive) != 0)
        return PasswordChange::WrongCurrent;
    if (newPassword != retype)
        return PasswordChange::Mismatch;
    // Both fields are equal by now, so this means both are empty.
    if (newPassword.isEmpty())
        return PasswordChange::Empty;
    return PasswordChange::Ok;
}

QString LoginRules::message(PasswordChange result)
{
    switch (result) {
    case PasswordChange::WrongCurrent:
        return u"As senha digitada não é válida."_s;
    case PasswordChange::Mismatch:
        return u"As senhas digitadas não coincidem."_s;
    case PasswordChange::Empty:
        return u"Deve ser informado uma senha."_s;
    case PasswordChange::Ok:
        // Success has no text, so the result is an empty string.
        break;
    }
    return QString();
}

QString LoginRules::initialPasswordText()
{
    return u"Esta é a senha inicial, atribuída na inclusão do usuário. Para continuar, informe uma "
           u"nova senha (até 8 caracteres), que somente você conhecerá."_s;
}

} // namespace vireo::host

#include "vireo/host/LoginRules.h"

namespace vireo::host {

QString LoginRules::loginConfirm(const QString &password, const QString &retype, bool retypeVisible)
{
    if (retypeVisible && retype != password)
        return QStringLiteral("As senhas digitadas não coincidem.");
    if (!password.isEmpty() && (!retypeVisible || !retype.isEmpty()))
        return QString();
    return QStringLiteral("Deve ser informado uma senha.");
}

LoginRules::PasswordChange LoginRules::passwordChange(const QString &current, const QString &loginPassword,
                                                      const QString &newPassword, const QString &retype)
{
    if (current.compare(loginPassword, Qt::CaseInsensitive) != 0)
        return PasswordChange::WrongCurrent;
    if (newPassword != retype)
        return PasswordChange::Mismatch;
    if (newPassword.isEmpty())
        return PasswordChange::Empty;
    return PasswordChange::Ok;
}

QString LoginRules::message(PasswordChange result)
{
    switch (result) {
    case PasswordChange::WrongCurrent:
        return QStringLiteral("As senha digitada não é válida.");
    case PasswordChange::Mismatch:
        return QStringLiteral("As senhas digitadas não coincidem.");
    case PasswordChange::Empty:
        return QStringLiteral("Deve ser informado uma senha.");
    case PasswordChange::Ok:
        break;
    }
    return QString();
}

} // namespace vireo::host

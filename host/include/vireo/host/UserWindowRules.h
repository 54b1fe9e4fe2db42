#pragma once

#include <QString>

namespace vireo::host {

// The rules of the user window that need no window.
class UserWindowRules
{
public:
    // Why a row may not be deleted (the last user, oneself), or empty.
    static QString deleteRefusal(int rowCount, const QString &selectedLogin, const QString &loggedUser);
    // The message after a user was added, naming the initial password.
    static QString insertedMessage(const QString &initialPassword);
    // The hint of the access-level choice, one line per level.
    static QString accessLevelHint();
    static QString emptyLoginMessage();
    static QString duplicateLoginMessage();
    // A change that would leave no administrator.
    static QString lastAdministratorMessage();
};

} // namespace vireo::host

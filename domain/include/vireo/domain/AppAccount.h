#pragma once

#include "vireo/db/Database.h"

#include <QString>

namespace vireo::domain {

// What ensureAppAccount changed on the server.
struct AppAccountChanges
{
    bool accountCreated = false;
    bool passwordChanged = false;
    int rightsGranted = 0;
    bool any() const { return accountCreated || passwordChanged || rightsGranted > 0; }
};

// Makes sure the server of adminDb (an attachment of its administrator to the register)
// holds the application's account "VIREO" (SRP) with appPassword, and that the account has
// the register's rights. Leaves alone what is already right. Raises db::FbError when the
// server refuses, db::DbUsageError for a local file or an empty password.
AppAccountChanges ensureAppAccount(db::Database &adminDb, const QString &appPassword);

} // namespace vireo::domain

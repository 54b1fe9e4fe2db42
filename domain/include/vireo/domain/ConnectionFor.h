#pragma once

#include "vireo/db/ConnectionParams.h"

#include <QString>

#include <optional>

namespace vireo::domain {

// The database accounts an installation keeps in [DATABASE] of its settings file
// "Vireo.INI" (a file only its owner should be able to read):
//   APP_PASSWORD     password of the program's own account "VIREO"
//   ADMIN_USER       the database server's administrator, for the command-line tool
//   ADMIN_PASSWORD   and his password
struct ConnectionSettings
{
    QString appPassword;
    QString adminUser;
    QString adminPassword;
    // Where they were read from, for messages; empty when they came from elsewhere.
    QString file;
    bool readableByOthers = false;

    // Reads the keys of the file; a missing file or key reads as empty. Raises
    // vireo::os::IniError when the file cannot be read.
    static ConnectionSettings read(const QString &file);
};

// What the caller says explicitly, in place of the settings (--usuario, --senha-stdin).
struct ConnectionOverrides
{
    // The program and its modules connect with the account "VIREO"; the tool uses the
    // server's administrator.
    enum class Account { Application, Administrator };
    Account account = Account::Application;
    std::optional<QString> userName;
    std::optional<QString> password;
};

// The connection parameters of a database path: a local file (the embedded engine, which
// checks no password) or "server:path" / "server/port:path" (a Firebird server).
//  - Application: the account "VIREO" with APP_PASSWORD, the path as given.
//  - Administrator, local file: the absolute path, the given user (else "SYSDBA") and the
//    given password (else none).
//  - Administrator, server: the given user and password, or ADMIN_USER and ADMIN_PASSWORD.
// Raises db::DbUsageError when a server's credentials are missing. A password taken from a
// settings file that others can read sets *warning to a text saying so (else it is cleared).
db::ConnectionParams connectionFor(const QString &path, const ConnectionSettings &settings,
                                   const ConnectionOverrides &overrides = {}, QString *warning = nullptr);

} // namespace vireo::domain

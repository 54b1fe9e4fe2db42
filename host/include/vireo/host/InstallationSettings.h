#pragma once

#include "vireo/domain/ConnectionFor.h"

#include <QString>

namespace vireo::host {

// The installation's secrets, kept in the program's settings file "Vireo.INI", which only
// its owner may read (the command-line tool reads the same administrator keys):
//   [DATABASE] APP_PASSWORD       password of the program's database account "VIREO"
//   [DATABASE] ADMIN_USER         the database server's administrator
//   [DATABASE] ADMIN_PASSWORD     and his password
//   [USERS]    INITIAL_PASSWORD   the password every new user gets (lower case, up to 8)
// A missing file is created readable by its owner only, and missing keys are added, with
// defaults: a random account password, the administrator "SYSDBA" with an empty password
// (the installer fills it in where a server is used) and a random word of five lower-case
// letters. Missing template keys ([TEMPLATE_ALVARA] / [TEMPLATE_HABITESE] PATH) name the sample
// templates beside the program, Alvara_Padrao.htm and Habitese_Padrao.htm, when they are there.
struct InstallationSettings
{
    QString databasePassword;
    QString adminUser;
    QString adminPassword;
    QString initialPassword;

    static QString fileName(const QString &applicationDirectory);
    // Reads the file of the folder, creating it or completing it first. Raises
    // vireo::os::IniError when it cannot be read or written.
    static InstallationSettings load(const QString &applicationDirectory);
    // Writes every key to the file (created readable by its owner only).
    void save(const QString &file) const;
    // The database accounts among them, as connectionFor takes them.
    domain::ConnectionSettings connectionSettings() const;
};

} // namespace vireo::host

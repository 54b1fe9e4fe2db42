#pragma once

#include "vireo/db/FormatSettings.h"

#include <QString>

// What the program decides while it starts and connects, without a window.
namespace vireo::host::StartupRules {

// The database file found in the program's "Data" folder: "Vireo.idb", else "Vireo.gdb",
// else empty.
QString findDatabaseFile(const QString &applicationDirectory);

// The message of a failed start-up connection: the fixed first line, then the database path
// and why the engine refused it; with no database configured or none at the path, how to
// create one at the program's default place.
QString connectionFailureText(const QString &databasePath, const QString &reason,
                              const QString &applicationDirectory);

// The shared control directory of the database layer. On Windows the root of the program's
// drive + "VireoTemp"; elsewhere, where no drive root belongs to the program, the system's
// folder for temporary files + "VireoTemp".
QString controlDirectory(const QString &applicationDirectory);
// Creates it when missing; the error text when it cannot be made, else empty.
QString createControlDirectory(const QString &directory);

// Status-bar panel 0 before a login (" BD: " + path) and after it (" BD: Local" for a
// local path, else " BD: " + the server's name in upper case).
QString databasePanel(const QString &databasePath);
QString connectedDatabasePanel(const QString &databasePath);
QString userPanel(const QString &login = QString());
QString cepPanel(const QString &updateDate = QString());

// After the login of a user who may only look at the configuration while the city hall is
// not configured: who can do it, instead of a window the user cannot change.
QString cityHallMissingText();

// The program's own regional settings: "/" between the parts of a date, day/month/year
// with four digits.
db::FormatSettings regionalSettings(db::FormatSettings base = {});

// Installs Qt's own Brazilian Portuguese texts (standard buttons, file and print dialogs)
// in the application, whatever the system's locale; numbers and dates keep the program's
// own settings. False when the translation is not installed (the texts stay in English).
bool installQtTranslation();

// "Sistema Vireo Módulo Prefeitura - VireoPref", and with " v" + the file version.
QString applicationTitle();
// The user's manual, relative to the program's folder.
QString manualFile();
QString versionedCaption(const QString &fileVersion);

} // namespace vireo::host::StartupRules

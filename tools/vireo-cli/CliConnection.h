#pragma once

#include "Cli.h"

#include "vireo/db/ConnectionParams.h"
#include "vireo/db/Database.h"

#include <QString>
#include <QStringList>

namespace vireo::cli {

// The options every command that opens a database takes, and their help text.
extern const QStringList kConnectionValues;
extern const QStringList kConnectionFlags;
extern const QString kConnectionHelp;

// The connection parameters of BANCO for the tool (the server's administrator), with the
// credentials from the options, standard input or the installation's settings file
// (Vireo.INI beside the program, or --configuracao). Never a built-in password. Warns on
// stderr when a password comes from a file that others can read.
db::ConnectionParams connectionParams(const QString &path, const Args &args, Io &io);

// The path as the messages show it.
QString pathShown(const db::ConnectionParams &p);

// Attaches; a refused login and a local file another program holds are told in plain words.
db::Database attachDatabase(const db::ConnectionParams &p);

// Attaches (a local file must exist) and makes it the database the library helpers use.
db::Database openDatabase(const db::ConnectionParams &p);

} // namespace vireo::cli

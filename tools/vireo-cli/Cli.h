#pragma once

#include "vireo/Error.h"

#include <QString>
#include <QStringList>
#include <QHash>
#include <QTextStream>

#include <functional>
#include <vector>

namespace vireo::cli {

// Exit codes of every subcommand.
enum Exit { Ok = 0, Failure = 1, Usage = 2 };

// Thrown for wrong usage; main prints the one-line reason and where the help is, exits 2.
class UsageError : public vireo::Error
{
public:
    using vireo::Error::Error;
};

// Thrown for a failure with a message for the user; main prints it on stderr, exits 1.
class Failed : public vireo::Error
{
public:
    using vireo::Error::Error;
};

struct Io
{
    QTextStream out;
    QTextStream err;
    QTextStream in;
    Io();
};

struct Command
{
    QString name;     // e.g. "criar-banco"
    QString summary;  // one line for the command list
    QString help;     // full usage text, printed by "vireo-cli NAME --help"
    // Arguments after the command name. Returns the exit code.
    std::function<int(const QStringList &args, Io &io)> run;
};

// Registration from a file-level static: static const bool r = registerCommand({...});
bool registerCommand(Command c);
const std::vector<Command> &commands();

// Small argument reader: positional arguments and "--name value" / "--flag" options.
class Args
{
public:
    // valueOptions take a value, flagOptions do not; anything else starting with "--" is
    // a usage error.
    Args(const QStringList &args, const QStringList &valueOptions, const QStringList &flagOptions = {});
    const QStringList &positional() const { return m_positional; }
    QString value(const QString &option, const QString &fallback = QString()) const;
    bool has(const QString &option) const;
    // Throws UsageError unless there are between min and max positional arguments.
    void expectPositional(int min, int max) const;

private:
    QStringList m_positional;
    QHash<QString, QString> m_values;
    QStringList m_flags;
};

// Reads one line from standard input (a password given with --...-stdin), without the
// line end.
QString readSecretLine(Io &io);

} // namespace vireo::cli

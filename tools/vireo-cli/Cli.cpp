/*
 * Keeps the list of subcommands and sorts a command's arguments into options and positionals.
 * Commands add themselves through registerCommand() and are found through commands(). Wrong usage
 * leaves as a UsageError, so a command can read its Args without checking for unknown options.
 */
#include "Cli.h"

#include <QHash>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace vireo::cli {

Io::Io() : out(stdout), err(stderr), in(stdin) {}

static std::vector<Command> &registry()
{
    // Local to the function so that it is built on first use: registrations run from statics in
    // other files, whose order of initialisation is not fixed.
    static std::vector<Command> r;
    return r;
}

bool registerCommand(Command c)
{
    registry().push_back(std::move(c));
    return true;
}

const std::vector<Command> &commands() { return registry(); }

Args::Args(const QStringList &args, const QStringList &valueOptions, const QStringList &flagOptions)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // A bare "--" is too short to be an option and counts as positional.
        if (a.startsWith(u"--"_s) && a.size() > 2) {
            QString name = a;
            QString inlineValue;
            // Only the first equals sign splits, so "--a=b=c" gives option "--a" with value "b=c".
            const int eq = a.indexOf(u'=');
            if (eq > 0) {
                name = a.left(eq);
                inlineValue = a.mid(eq + 1);
            }
            if (valueOptions.contains(name)) {
                if (eq > 0) {
                    m_values.insert(name, inlineValue);
                } else {
                    if (i + 1 >= args.size())
                        throw UsageError(u"A opção %1 exige um valor."_s.arg(name));
                    // The next argument is taken whatever it looks like, even with leading dashes;
                    // a repeated option keeps its last value.
                    m_values.insert(name, args[++i]);
                }
            } else if (flagOptions.contains(name) && eq < 0) {
                m_flags << name;
            } else {
                throw UsageError(u"Opção desconhecida: %1"_s.arg(a));
            }
        } else {
            m_positional << a;
        }
    }
}

QString Args::value(const QString &option, const QString &fallback) const { return m_values.value(option, fallback); }

bool Args::has(const QString &option) const { return m_flags.contains(option) || m_values.contains(option); }

void Args::expectPositional(int min, int max) const
{
    if (m_positional.size() < min)
        throw UsageError(u"Faltam argumentos."_s);
    // A negative max means no upper limit.
    if (max >= 0 && m_positional.size() > max)
        throw UsageError(u"Argumentos a mais: %1"_s.arg(m_positional.mid(max).join(u' ')));
}

QString readSecretLine(Io &io)
{
    QString line = io.in.readLine();
    if (line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

} // namespace vireo::cli

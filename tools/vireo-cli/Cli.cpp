#include "Cli.h"

#include <QHash>

#include <cstdio>

namespace vireo::cli {

Io::Io() : out(stdout), err(stderr), in(stdin) {}

static std::vector<Command> &registry()
{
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
        if (a.startsWith(QStringLiteral("--")) && a.size() > 2) {
            QString name = a;
            QString inlineValue;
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
                        throw UsageError(QStringLiteral("A opção %1 exige um valor.").arg(name));
                    m_values.insert(name, args[++i]);
                }
            } else if (flagOptions.contains(name) && eq < 0) {
                m_flags << name;
            } else {
                throw UsageError(QStringLiteral("Opção desconhecida: %1").arg(a));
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
        throw UsageError(QStringLiteral("Faltam argumentos."));
    if (max >= 0 && m_positional.size() > max)
        throw UsageError(QStringLiteral("Argumentos a mais: %1").arg(m_positional.mid(max).join(u' ')));
}

QString readSecretLine(Io &io)
{
    QString line = io.in.readLine();
    if (line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

} // namespace vireo::cli

/*
 * Runs the tool: picks a command by the first argument and turns its outcome into an exit code.
 * Commands register themselves during static initialisation, so main only searches the list and
 * passes on the remaining arguments and the shared streams. Commands report trouble by throwing,
 * and the handlers in main decide the text and the code.
 */
#include "Cli.h"

#include "kvx/ErrorText.h"
#include "qor/QorFileVersion.h"
#include "vireo/db/FbError.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

using namespace vireo::cli;

static void printCommandList(QTextStream &s)
{
    s << "Uso: vireo-cli COMANDO [ARGUMENTOS]\n\nComandos:\n";
    // A copy, so that sorting for display leaves the registered list as it is.
    auto list = commands();
    std::sort(list.begin(), list.end(), [](const Command &a, const Command &b) { return a.name < b.name; });
    for (const Command &c : list)
        s << "  " << c.name.leftJustified(20) << ' ' << c.summary << '\n';
    s << "\n\"vireo-cli COMANDO --help\" mostra os argumentos de cada comando.\n";
}

// Engine errors as the program shows them, with the engine's own words on a line of their own
// for whoever has to look further.
static QString failureText(const std::exception &e)
{
    QString text = kvx::ErrorText(e);
    text.replace(u'\r', u'\n');
    if (const auto *engine = dynamic_cast<const vireo::db::FbError *>(&e)) {
        // Added only when the text does not already contain it, so the message is not printed
        // twice.
        if (!text.contains(engine->message()))
            text += u'\n' + engine->message();
    }
    return text;
}

int main(int argc, char **argv)
{
    // Must exist before the arguments and the application path are asked for.
    QCoreApplication app(argc, argv);
    Io io;
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        printCommandList(io.err);
        return Usage;
    }
    if (args.first() == u"--help"_s || args.first() == u"-h"_s) {
        printCommandList(io.out);
        return Ok;
    }
    if (args.first() == u"--version"_s) {
        const qor::QorFileVersion own(nullptr, QCoreApplication::applicationFilePath());
        io.out << "vireo-cli " << own.FileVersion() << '\n';
        return Ok;
    }
    const QString name = args.takeFirst();
    const auto &list = commands();
    const auto it = std::find_if(list.begin(), list.end(), [&](const Command &c) { return c.name == name; });
    if (it == list.end()) {
        io.err << "Comando desconhecido: " << name << " (use vireo-cli --help)\n";
        return Usage;
    }
    // Help wins wherever it stands among the arguments, before the command checks them or opens a
    // database.
    if (args.contains(u"--help"_s) || args.contains(u"-h"_s)) {
        io.out << it->help << '\n';
        return Ok;
    }
    // Usage errors also point to the command's help; other exceptions end with Failure.
    try {
        return it->run(args, io);
    } catch (const UsageError &e) {
        io.err << e.message() << " (use vireo-cli " << name << " --help)\n";
        return Usage;
    } catch (const std::exception &e) {
        io.err << failureText(e) << '\n';
        return Failure;
    }
}

// conta-aplicacao: the program's account "VIREO" on a Firebird server and its rights on the
// register, as scripts/server-setup.sh and the host on the server's own machine make them.
#include "Cli.h"
#include "CliConnection.h"

#include "vireo/db/FbError.h"
#include "vireo/domain/AppAccount.h"
#include "vireo/domain/ConnectionFor.h"
#include "vireo/os/IniError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace vireo;
using namespace vireo::cli;

namespace {

// Serves when the password does not come from standard input. An empty --configuracao selects
// Vireo.INI beside the executable; a relative path is resolved against the current folder.
QString appPasswordFromSettings(const Args &args)
{
    QString file = args.value(u"--configuracao"_s);
    file = file.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(u"Vireo.INI"_s)
                          : QFileInfo(file).absoluteFilePath();
    // An unreadable configuration ends the command with the INI reader's own message, carried by
    // Failed.
    try {
        return domain::ConnectionSettings::read(file).appPassword;
    } catch (const os::IniError &e) {
        throw Failed(e.message());
    }
}

// Gathers and checks all input before attaching, then leaves the work to ensureAppAccount, whose
// returned changes decide which lines are printed.
int contaAplicacao(const QStringList &argv, Io &io)
{
    const Args args(argv, kConnectionValues, kConnectionFlags + QStringList{u"--senha-aplicacao-stdin"_s});
    args.expectPositional(1, 1);
    // Tested before connectionParams, so a local path is refused without reading a password from
    // standard input.
    if (db::DatabasePath::parse(args.positional().front()).server.isEmpty())
        throw UsageError(u"A conta da aplicação só existe num servidor: informe BANCO como servidor:caminho."_s);
    // The server's password comes first on standard input, the account's after it.
    const db::ConnectionParams params = connectionParams(args.positional().front(), args, io);
    // With the flag, an empty line is refused below; it does not fall back to APP_PASSWORD in the
    // file.
    const QString appPassword =
        args.has(u"--senha-aplicacao-stdin"_s) ? readSecretLine(io) : appPasswordFromSettings(args);
    if (appPassword.isEmpty())
        throw Failed(u"Informe a senha da conta VIREO (--senha-aplicacao-stdin ou APP_PASSWORD na seção [DATABASE])."_s);
    try {
        db::Database db = attachDatabase(params);
        const domain::AppAccountChanges c = domain::ensureAppAccount(db, appPassword);
        // Detaching before the messages means that an FbError raised here is reported as a
        // failure, with no success line already written.
        db.detach();
        // The three tests are independent, so one run can print several lines, for example a new
        // account and 12 rights granted.
        if (c.accountCreated)
            io.out << u"Conta VIREO criada no servidor.\n"_s;
        if (c.passwordChanged)
            io.out << u"Senha da conta VIREO alterada.\n"_s;
        if (c.rightsGranted > 0)
            io.out << u"Direitos da conta VIREO no banco concedidos: %1.\n"_s.arg(c.rightsGranted);
        // A second run with the same password ends here, which is why the setup script can repeat
        // the command.
        if (!c.any())
            io.out << u"A conta VIREO e os seus direitos já estavam corretos; nada foi alterado.\n"_s;
    } catch (const db::FbError &e) {
        throw Failed(u"Erro do banco de dados: "_s + e.message());
    } catch (const db::DbUsageError &e) {
        throw Failed(e.message());
    }
    return int(Ok);
}

// Initialising this constant registers the command during static initialisation, before main looks
// names up.
const bool registered = registerCommand(
    {u"conta-aplicacao"_s, u"Cria ou confere a conta VIREO do servidor e os seus direitos no banco"_s,
     u"Uso: vireo-cli conta-aplicacao SERVIDOR:CAMINHO [--senha-aplicacao-stdin]\n"
     u"\n"
     u"Garante que o servidor tenha a conta VIREO (autenticação SRP) com a senha da instalação e\n"
     u"que ela tenha no banco os direitos de que o programa precisa (tabelas, visões, geradores;\n"
     u"nenhum direito de criar ou apagar objetos). O que já está certo não é alterado.\n"
     u"\n"
     u"  --senha-aplicacao-stdin  lê a senha da conta VIREO da entrada padrão (depois da senha do\n"
     u"                           servidor, quando --senha-stdin também é usada); sem ela, vale\n"
     u"                           APP_PASSWORD da seção [DATABASE] do arquivo de configuração\n"
     u"\n"_s + kConnectionHelp,
     contaAplicacao});

} // namespace

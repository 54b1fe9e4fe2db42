/*
 * Turns a database path and the command line's options into an open, registered connection.
 * connectionParams() gathers the credentials and openDatabase() uses the result to attach. Errors
 * a user can act on become UsageError or Failed with a Portuguese message, while other engine
 * errors pass through unchanged.
 */
#include "CliConnection.h"

#include "vireo/db/FbError.h"
#include "vireo/db/Session.h"
#include "vireo/domain/ConnectionFor.h"
#include "vireo/os/IniError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace vireo::cli {

// A command that calls connectionParams() must give both lists to its Args, which otherwise
// rejects these options as unknown.
const QStringList kConnectionValues{u"--usuario"_s, u"--configuracao"_s};
const QStringList kConnectionFlags{u"--senha-stdin"_s};

const QString kConnectionHelp =
    u"BANCO é um arquivo local (o motor embutido, sem servidor) ou \"servidor:caminho\" /\n"
    u"\"servidor/porta:caminho\" num servidor Firebird. Para um servidor, o usuário e a senha vêm de\n"
    u"  --usuario USUARIO   o usuário do servidor\n"
    u"  --senha-stdin       lê a senha desse usuário da primeira linha da entrada padrão\n"
    u"ou, sem essas opções, das chaves ADMIN_USER e ADMIN_PASSWORD da seção [DATABASE] do arquivo\n"
    u"de configuração da instalação (Vireo.INI na pasta do programa, ou --configuracao ARQUIVO),\n"
    u"que só o seu dono deve poder ler."_s;

namespace {

QString settingsFile(const Args &args)
{
    const QString given = args.value(u"--configuracao"_s);
    // A relative name is resolved against the current directory, while the default file is looked
    // for beside the program.
    if (!given.isEmpty())
        return QFileInfo(given).absoluteFilePath();
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"Vireo.INI"_s);
}

} // namespace

db::ConnectionParams connectionParams(const QString &path, const Args &args, Io &io)
{
    domain::ConnectionOverrides overrides;
    overrides.account = domain::ConnectionOverrides::Account::Administrator;
    const bool remote = !db::DatabasePath::parse(path).server.isEmpty();
    if (args.has(u"--usuario"_s)) {
        // Checked before standard input is read, so wrong usage fails at once instead of waiting
        // for a password. A local file passes without one.
        if (remote && !args.has(u"--senha-stdin"_s))
            throw UsageError(u"Com --usuario, informe a senha pela entrada padrão (--senha-stdin)."_s);
        overrides.userName = args.value(u"--usuario"_s);
    }
    if (args.has(u"--senha-stdin"_s))
        overrides.password = readSecretLine(io);
    // A local file needs no settings; a server's credentials may come from them.
    domain::ConnectionSettings settings;
    settings.file = settingsFile(args);
    // The settings are read only for a server without --usuario. A user named on the command line
    // therefore works without a readable settings file, and a password from standard input alone
    // still leads to reading it.
    if (remote && !overrides.userName) {
        try {
            settings = domain::ConnectionSettings::read(settings.file);
        } catch (const os::IniError &e) {
            throw Failed(e.message());
        }
    }
    QString warning;
    db::ConnectionParams p;
    try {
        p = domain::connectionFor(path, settings, overrides, &warning);
    } catch (const db::DbUsageError &e) {
        throw Failed(e.message());
    }
    // Goes to the error stream, to stay out of the command's output.
    if (!warning.isEmpty())
        io.err << u"Aviso: "_s << warning << '\n';
    return p;
}

QString pathShown(const db::ConnectionParams &p)
{
    // A server's path follows the conventions of its own system, so only a local one gets this
    // system's separators.
    return p.isRemote() ? p.serverName : QDir::toNativeSeparators(p.serverName);
}

db::Database attachDatabase(const db::ConnectionParams &p)
{
    // isc_already_opened: another process holds the local file with its own engine.
    constexpr std::intptr_t kAlreadyOpened = 335545107;
    try {
        return db::Database::attach(p);
    } catch (const db::FbError &e) {
        // What a person can act on, in plain words; the engine's own below for whoever
        // looks further.
        if (e.hasCode(db::gds::LoginFailed))
            throw Failed(u"O servidor recusou o usuário %1 ou a sua senha.\n%2"_s.arg(p.userName, e.message()));
        if (e.hasCode(kAlreadyOpened))
            throw Failed(u"O banco de dados %1 está aberto por outro programa (o VireoPref ou outro vireo-cli): "
                          "feche-o e tente de novo. Só um servidor deixa vários programas usarem um banco ao "
                          "mesmo tempo.\n%2"_s.arg(pathShown(p), e.message()));
        throw;
    }
}

db::Database openDatabase(const db::ConnectionParams &p)
{
    // Only a local file can be looked for from here; whether a server's file exists is for the
    // server to say when attaching.
    if (!p.isRemote() && !QFileInfo::exists(p.serverName))
        throw Failed(u"O arquivo %1 não existe."_s.arg(pathShown(p)));
    db::Database db = attachDatabase(p);
    // Comes after the attach, so that a failed one registers nothing.
    db::Session::registerDatabase(db);
    return db;
}

} // namespace vireo::cli

// The register's database commands: create a new database, show and bring forward its
// schema version, and show what it holds.
#include "Cli.h"
#include "CliConnection.h"

#include "kvx/ErrorText.h"

#include "vireo/db/Database.h"
#include "vireo/db/FbError.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/CriaBanco.h"
#include "vireo/domain/ReferenceData.h"
#include "vireo/domain/RegistroExemplo.h"
#include "vireo/domain/Schema.h"
#include "vireo/domain/SqlText.h"
#include "vireo/domain/VersaoBanco.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace vireo;
using namespace vireo::cli;

namespace {

// Runs a command body; engine errors pass on to main, which translates them and keeps the
// engine's own words below.
template <class F>
int guarded(F &&body)
{
    // Catches nothing itself: whatever the body throws goes through unchanged. The body's result
    // must convert to int, the exit code, which is why the lambdas return int(Ok).
    return body();
}

// ---- criar-banco

// "--exemplo" takes an optional count: "--exemplo 50", "--exemplo=50" or "--exemplo" alone.
QStringList withSampleCount(QStringList argv)
{
    // Rewrites the option into the one form with "=", because Args declares --exemplo as an option
    // that takes a value. {"novo.fdb", "--exemplo", "50"} becomes {"novo.fdb", "--exemplo=50"}. An
    // argument already written with "=" does not equal "--exemplo" and is left alone.
    for (int i = 0; i < argv.size(); ++i) {
        if (argv[i] != u"--exemplo"_s)
            continue;
        bool number = false;
        // The next argument counts only if all of it is a number, so in "--exemplo novo.fdb" the
        // file name stays a positional. A negative number is taken too, and the range check in
        // criarBanco refuses it.
        if (i + 1 < argv.size())
            argv[i + 1].toInt(&number);
        // takeAt removes the number from the list; left there, it would be counted as a second
        // positional and the command would be refused.
        if (number)
            argv[i] += u'=' + argv.takeAt(i + 1);
        else
            argv[i] += u'=' + QString::number(domain::RegistroExemplo::ObrasPadrao);
    }
    return argv;
}

// Settles the login, the sample size and the password first, then checks the target, and only then
// creates the database. Everything the user can get wrong in the options is thus refused before a
// file exists.
int criarBanco(const QStringList &argv, Io &io)
{
    const Args args(withSampleCount(argv), kConnectionValues + QStringList{u"--admin"_s, u"--senha-admin"_s, u"--exemplo"_s},
                    kConnectionFlags + QStringList{u"--senha-admin-stdin"_s});
    args.expectPositional(1, 1);
    const QString login = args.value(u"--admin"_s);
    if (!args.has(u"--admin"_s))
        throw UsageError(u"Informe o usuário administrador do sistema com --admin LOGIN."_s);
    // The library answers with the text of its objection, and an empty string means the login is
    // accepted. The password check below works the same way.
    if (const QString e = domain::CriticaLoginAdministrador(login); !e.isEmpty())
        throw UsageError(e);
    if (args.has(u"--senha-admin"_s) && args.has(u"--senha-admin-stdin"_s))
        throw UsageError(u"Use --senha-admin ou --senha-admin-stdin, não as duas."_s);
    // Zero stands for no sample, and the code below relies on it. An explicit --exemplo=0 is
    // refused by the range check, so the two cases do not mix.
    int sample = 0;
    if (args.has(u"--exemplo"_s)) {
        bool ok = false;
        sample = args.value(u"--exemplo"_s).toInt(&ok);
        if (!ok || sample < 1 || sample > 1000000)
            throw UsageError(u"O número de obras do exemplo deve estar entre 1 e 1000000."_s);
    }

    return guarded([&] {
        // The server's password comes first on standard input, the administrator's after it.
        const db::ConnectionParams params = connectionParams(args.positional().front(), args, io);
        QString password;
        bool generated = false;
        if (args.has(u"--senha-admin"_s)) {
            password = args.value(u"--senha-admin"_s);
            io.err << u"Aviso: a senha dada em --senha-admin fica visível a todos os usuários desta máquina na lista "
                      u"de processos; prefira --senha-admin-stdin.\n"_s;
            io.err.flush();
        } else if (args.has(u"--senha-admin-stdin"_s)) {
            password = readSecretLine(io);
        } else {
            // The flag is kept because the user has not seen this password: it has to be shown at
            // the end, once the database exists.
            password = domain::GeraSenha();
            generated = true;
        }
        // Applies to all three sources, the generated one included, and runs before anything is
        // created.
        if (const QString e = domain::CriticaSenhaAdministrador(password); !e.isEmpty())
            throw UsageError(e);
        // Only a local name can be tested with QFileInfo; the path of a remote database belongs to
        // another machine. The folder test comes first because exists() is also true for a folder
        // and would give a misleading message.
        if (!params.isRemote()) {
            const QFileInfo file(params.serverName);
            if (file.isDir())
                throw Failed(u"%1 é uma pasta: informe o nome do arquivo do banco de dados."_s.arg(pathShown(params)));
            if (file.exists())
                throw Failed(u"O arquivo %1 já existe; nada foi alterado."_s.arg(pathShown(params)));
            if (!file.dir().exists())
                throw Failed(u"A pasta %1 não existe."_s.arg(QDir::toNativeSeparators(file.absolutePath())));
        }

        // The sample is part of the creation: a failure or a kill leaves no database behind.
        domain::ResumoExemplo resumo;
        // CriaBanco calls the lambda with the new database while the creation is still under way.
        // It fills resumo by reference, and leaves it untouched when no sample was asked for.
        db::Database db = domain::CriaBanco(params, login, password, [&](db::Database &novo) {
            if (sample > 0)
                resumo = domain::RegistroExemplo::grava(novo, sample, login.toUpper());
        });
        if (sample > 0) {
            // Each arg call fills the lowest marker still left, so the calls must keep the order
            // of %1 to %5.
            io.err << u"Registro de exemplo: %1 obras, %2 proprietários, %3 alvarás, %4 habite-se parciais e %5 "
                      u"totais.\n"_s.arg(resumo.obras)
                          .arg(resumo.responsaveis)
                          .arg(resumo.alvaras)
                          .arg(resumo.habitesesParciais)
                          .arg(resumo.habitesesTotais);
        }
        // The connection is closed before success is announced, so the file is no longer held by
        // this program when the user reads the message.
        db.detach();
        io.err << u"Banco de dados criado: %1 (versão %2).\n"_s.arg(pathShown(params)).arg(domain::Schema::VersaoAtual);
        io.err << u"A tabela de CEP é uma amostra de demonstração; carregue a tabela oficial antes do uso "
                   "(vireo-cli importar-cep BANCO ARQUIVO --substituir, ou Ferramentas > Tabela CEP > "
                   "Atualização no VireoPref).\n"_s;
        // The generated password is the only thing written to standard output; all notices go to
        // standard error. Redirecting the output therefore captures just that line, and the flush
        // puts it ahead of the note that follows.
        if (generated) {
            // Login and password go into one arg call, so a "%" followed by a digit in either is
            // printed as it is and not taken for a marker.
            io.out << u"Senha do usuário %1: %2\n"_s.arg(login.toUpper(), password);
            io.out.flush();
            io.err << u"Anote a senha: ela não será mostrada novamente.\n"_s;
        } else {
            io.err << u"Usuário administrador: %1\n"_s.arg(login.toUpper());
        }
        return int(Ok);
    });
}

// ---- versao-banco

int versaoBanco(const QStringList &argv, Io &io)
{
    const Args args(argv, kConnectionValues, kConnectionFlags);
    args.expectPositional(1, 1);
    return guarded([&] {
        // db looks idle but must stay alive: PegaVersaoBanco takes no connection and works on the
        // one openDatabase has made current for the library helpers.
        db::Database db = openDatabase(connectionParams(args.positional().front(), args, io));
        const int version = domain::VireoLib::PegaVersaoBanco();
        // The number stands alone on standard output, -1 included, so a script can read it. The
        // explanation goes to standard error, and the exit code is Ok in both cases.
        io.out << version << '\n';
        if (version == -1)
            io.err << u"O banco de dados não tem o item VERSAO_BANCO: a versão é desconhecida.\n"_s;
        return int(Ok);
    });
}

// ---- atualizar-banco

int atualizarBanco(const QStringList &argv, Io &io)
{
    const Args args(argv, kConnectionValues, kConnectionFlags);
    args.expectPositional(1, 1);
    return guarded([&] {
        // The update steps take no connection either; they run on the database made current here,
        // which has to stay open through the whole loop.
        db::Database db = openDatabase(connectionParams(args.positional().front(), args, io));
        // The steps change metadata: nobody else may be connected meanwhile.
        const int others = db.scalar(u"SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                     u"CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"_s)
                               .toInt();
        // The query leaves out this program's own attachment and the engine's system ones, so a
        // count of 1 already means somebody else is connected.
        if (others > 0) {
            throw Failed(u"Há %1 outra(s) conexão(ões) com o banco de dados. Feche o sistema em todas as "
                         u"estações antes de atualizar; nada foi alterado."_s.arg(others));
        }
        // Read once, before any step runs: it decides where the loop starts.
        const int current = domain::VireoLib::PegaVersaoBanco();
        // Refuses 0 as well as the -1 of a missing item. Starting from -1 would make the loop
        // begin with a step for version 0.
        if (current < 1) {
            throw Failed(u"A versão do banco de dados é desconhecida (falta o item VERSAO_BANCO em VIREO_INI); "
                         u"nada foi alterado."_s);
        }
        // Passwords are stored as salted hashes: an older database needs room for them
        // whatever its version.
        if (domain::VireoLib::AmpliaSenhas())
            io.err << u"Coluna de senhas dos usuários ampliada para as senhas protegidas.\n"_s;
        // Placed after the password column is widened, so a database that is already current still
        // gets that change. The comparison also leaves alone a database newer than this tool.
        if (current >= domain::Schema::VersaoAtual) {
            io.err << u"O banco de dados já está na versão %1; nada a fazer.\n"_s.arg(current);
            return int(Ok);
        }
        // Applies each missing step in ascending order: from version 3 to a current version of 5
        // it runs 4 and then 5. No version may be skipped, since each step builds on the one
        // before.
        for (int v = current + 1; v <= domain::Schema::VersaoAtual; ++v) {
            try {
                domain::VireoLib::AtualizaParaVersao(v);
                // The number is recorded only after its step has worked. If the step throws, the
                // database still says v - 1, and the next run takes up again at v.
                domain::VireoLib::AtualizaVersaoBanco(v);
            } catch (const db::FbError &e) {
                // The throw ends the loop, but the versions already applied stay, so v - 1 is the
                // last one reached. The text carries the translated error first and the engine's
                // own message below it.
                throw Failed(u"A atualização para a versão %1 falhou e foi desfeita; o banco de dados continua na "
                             u"versão %2.\n%3\n%4"_s.arg(v).arg(v - 1).arg(kvx::ErrorText(e), e.message()));
            }
            io.err << u"Versão %1 aplicada.\n"_s.arg(v);
        }
        io.err << u"O banco de dados está na versão %1.\n"_s.arg(domain::Schema::VersaoAtual);
        return int(Ok);
    });
}

// ---- info-banco

int infoBanco(const QStringList &argv, Io &io)
{
    const Args args(argv, kConnectionValues, kConnectionFlags);
    args.expectPositional(1, 1);
    return guarded([&] {
        // Kept in a variable, unlike in the two commands above, because the path is also printed
        // from it.
        const db::ConnectionParams params = connectionParams(args.positional().front(), args, io);
        db::Database db = openDatabase(params);
        io.out << u"Banco de dados: %1\n"_s.arg(pathShown(params));
        // The version is held as text so that a missing or unreadable one becomes a remark on its
        // line, and the table counts still follow.
        QString version;
        try {
            const int v = domain::VireoLib::PegaVersaoBanco();
            version = v == -1 ? u"desconhecida (sem o item VERSAO_BANCO)"_s : QString::number(v);
        } catch (const db::FbError &e) {
            // Only the missing table is explained here. Any other engine error, such as a lost
            // connection, is thrown on and ends the command.
            if (!e.hasCode(db::gds::TableUnknown))
                throw;
            version = u"desconhecida (sem a tabela VIREO_INI)"_s;
        } catch (const db::DbUsageError &e) {
            version = u"inválida: "_s + e.message();
        }
        io.out << u"Versão do banco: %1\n"_s.arg(version);

        // With snapshot isolation the table list and all the counts show the data of one moment,
        // even if other stations write between the queries.
        db::Transaction t = db.startTransaction({db::TransactionOptions::Isolation::Snapshot, true, 0});
        // COALESCE is needed because a null flag compared with 0 is not true, and such tables
        // would drop out of the list. The test on RDB$VIEW_BLR leaves out the views, which are in
        // the same catalogue table.
        const auto tables = t.queryAll(u"SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE "
                                       u"COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1"_s);
        io.out << u"Tabelas (linhas):\n"_s;
        for (const auto &row : tables) {
            // Catalogue names can come padded with blanks, which would spoil the columns and the
            // test for a plain name. The name then goes into the SQL as text, because a parameter
            // cannot stand for a table.
            const QString name = row.front().toString().trimmed();
            // Catalogue names that are not plain identifiers cannot be written in dialect 1.
            const QString count = domain::SqlText::isPlainName(name)
                                      ? t.scalar(u"SELECT COUNT(*) FROM "_s + name).toString()
                                      : u"?"_s;
            io.out << u"  %1 %2\n"_s.arg(name.leftJustified(16), count.rightJustified(8));
        }
        const auto note = t.queryAll(u"SELECT TX_DESCRICAO FROM VIREO_INI WHERE ID_ITEM = ?"_s,
                                     {domain::ReferenceData::itemAmostra()});
        // The item is optional: without a row nothing is printed, and front() is used only once
        // the result is known to have one.
        if (!note.empty())
            io.out << u"Observação: %1\n"_s.arg(note.front().front().toString());
        // Nothing was changed; the commit just ends the snapshot before the connection is closed.
        t.commit();
        return int(Ok);
    });
}

// As with the three constants below, the value itself is not used: initialising it registers the
// command. The default of 200 in this text is written by hand and must follow
// RegistroExemplo::ObrasPadrao if that changes.
const bool registeredCriar = registerCommand(
    {u"criar-banco"_s, u"Cria um banco de dados novo do registro, com as tabelas de referência"_s,
     u"Uso: vireo-cli criar-banco ARQUIVO --admin LOGIN [--senha-admin SENHA | --senha-admin-stdin] [--exemplo [N]]\n"
     u"\n"
     u"Cria um banco de dados completo na versão atual: as tabelas, as visões, os geradores, as\n"
     u"tabelas de referência (com uma amostra de demonstração da tabela de CEP) e um usuário do\n"
     u"sistema de nível 3 (administrador). Não substitui um arquivo que já existe.\n"
     u"\n"
     u"  --admin LOGIN          login do administrador (até 8 caracteres, gravado em maiúsculas)\n"
     u"  --senha-admin SENHA    a senha dele (até 8 caracteres, sem letras maiúsculas)\n"
     u"  --senha-admin-stdin    lê a senha dele da entrada padrão (depois da senha do servidor,\n"
     u"                         quando --senha-stdin também é usada)\n"
     u"  --exemplo [N]          preenche o banco com um registro de exemplo: a prefeitura do\n"
     u"                         município da amostra de CEP e N obras (200 sem N) com seus\n"
     u"                         proprietários, alvarás e habite-se dos últimos dois anos\n"
     u"Sem senha, o programa sorteia uma e a mostra uma única vez.\n"
     u"\n"_s + kConnectionHelp,
     criarBanco});

const bool registeredVersao = registerCommand(
    {u"versao-banco"_s, u"Mostra a versão do esquema de um banco de dados"_s,
     u"Uso: vireo-cli versao-banco BANCO\n"
     u"\n"
     u"Mostra o item VERSAO_BANCO do banco de dados (-1 quando não existe).\n"
     u"\n"_s + kConnectionHelp,
     versaoBanco});

// The text promises ascending steps, one recorded version per step and no other station connected.
// These are the rules atualizarBanco keeps, so a change there has to be carried over here.
const bool registeredAtualizar = registerCommand(
    {u"atualizar-banco"_s, u"Leva um banco de dados antigo à versão atual do esquema"_s,
     u"Uso: vireo-cli atualizar-banco BANCO\n"
     u"\n"
     u"Aplica, em ordem, os passos de atualização acima da versão do banco de dados, cada um numa\n"
     u"transação própria, e registra cada versão alcançada. Um passo que falha é desfeito e o\n"
     u"banco fica na versão anterior. Nenhuma outra estação pode estar conectada.\n"
     u"\n"_s + kConnectionHelp,
     atualizarBanco});

const bool registeredInfo = registerCommand(
    {u"info-banco"_s, u"Mostra o caminho, a versão e as linhas de cada tabela de um banco de dados"_s,
     u"Uso: vireo-cli info-banco BANCO\n"
     u"\n"
     u"Mostra o caminho e a versão do banco de dados e quantas linhas tem cada tabela.\n"
     u"\n"_s + kConnectionHelp,
     infoBanco});

} // namespace

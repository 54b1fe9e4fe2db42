// vireo-cli copiar-banco and restaurar-banco, run as the separate program they are.
#include "BackupFixture.h"

#include "vireo/db/Session.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/Schema.h"
#include "vireo/test/CliProgram.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using vireo::backup::test::BackupDatabase;

namespace {

using Saida = vireo::test::CliOutput;
using vireo::test::runCli;

// The tests hand the program the path from banco() and then look at the result through the
// fixture's own db, so both must mean the same database.
class CliBackup : public BackupDatabase
{
protected:
    // Hands db to the helper along with the arguments. The server test calls runCli instead,
    // because there its own open connection has to be seen by the program.
    Saida executa(const QStringList &args) { return vireo::test::runCliDetached(db, args); }

    QString banco() const { return dir.file(u"origem.fdb"_s); }

    int obras() { return db.scalar(u"SELECT COUNT(*) FROM OBRA"_s).toInt(); }
};

} // namespace

TEST_F(CliBackup, CopiesAndRestoresUnattended)
{
    const QString arquivo = dir.file(u"noite.bks"_s);
    const Saida c = executa({u"copiar-banco"_s, banco(), arquivo});
    // Fatal, because the remaining steps all work on this archive.
    ASSERT_EQ(c.codigo, 0) << c.err.toStdString();
    EXPECT_TRUE(c.out.contains(u"Título: Backup do VireoPref - 12345678000199Secretaria de Urbanismo"_s)) << c.out.toStdString();
    EXPECT_TRUE(c.out.contains(u"OBRA         3 registros"_s));
    EXPECT_TRUE(c.out.contains(u"compressão"_s));
    EXPECT_TRUE(c.out.contains(u"Cópia gerada."_s));
    EXPECT_TRUE(c.err.isEmpty()) << c.err.toStdString(); // no terminal: no progress

    // An existing file is replaced only when asked.
    const Saida recusa = executa({u"copiar-banco"_s, banco(), arquivo});
    // Exit code 1 stands for a refusal or a failure; wrong usage gives 2, as the next test shows.
    EXPECT_EQ(recusa.codigo, 1);
    EXPECT_TRUE(recusa.err.contains(u"--forcar"_s));
    // A folder is no file to replace, with or without --forcar.
    for (const QStringList &forcar : {QStringList{}, QStringList{u"--forcar"_s}}) {
        const Saida pasta = executa(QStringList{u"copiar-banco"_s, banco(), dir.path()} + forcar);
        EXPECT_EQ(pasta.codigo, 1);
        EXPECT_EQ(pasta.err, dir.path() + u" é uma pasta: informe o nome do arquivo da cópia.\n"_s);
    }
    // This is the copy restored below. It is made before work 99 is inserted, so it holds three
    // works while the database will have four.
    EXPECT_EQ(executa({u"copiar-banco"_s, banco(), arquivo, u"--forcar"_s}).codigo, 0);

    // Without an answer to the automatic copy question nothing happens.
    insere(db, u"OBRA"_s, {{u"ID_OBRA"_s, 99}, {u"NM_OBRA"_s, u"Depois da cópia"_s}});
    // Neither --sem-copia nor --copia-automatica is given, so the question goes to the error
    // output and the fourth work stays.
    const Saida sem = executa({u"restaurar-banco"_s, banco(), arquivo});
    EXPECT_EQ(sem.codigo, 1);
    EXPECT_TRUE(sem.err.contains(u"Você deseja que esta cópia seja executada?"_s)) << sem.err.toStdString();
    EXPECT_EQ(obras(), 4);

    // The simulation reports the three rows it would load, yet the count afterwards is still four.
    const Saida simula = executa({u"restaurar-banco"_s, banco(), arquivo, u"--sem-copia"_s, u"--simular"_s});
    EXPECT_EQ(simula.codigo, 0) << simula.err.toStdString();
    EXPECT_TRUE(simula.out.contains(u"OBRA         lidos 3, incluídos 3, descartados 0"_s)) << simula.out.toStdString();
    EXPECT_EQ(obras(), 4);

    // The test does not create this folder; the command has to make it before writing the
    // automatic copy.
    const QString pasta = dir.file(u"Backup"_s);
    const Saida r = executa({u"restaurar-banco"_s, banco(), arquivo, u"--copia-automatica"_s, pasta});
    ASSERT_EQ(r.codigo, 0) << r.err.toStdString();
    // The works' generator ends at the largest restored key, 30, while GEN_ALVARA takes the permit
    // number carried in the archive's title.
    EXPECT_TRUE(r.out.contains(u"SEQUENCIAL_OBRA = 30"_s)) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(u"GEN_ALVARA = 42"_s));
    EXPECT_TRUE(r.out.contains(u"Restauração completada."_s));
    // Back from four to three: work 99 was not in the archive, so a restore replaces the table's
    // rows and does not merge them.
    EXPECT_EQ(obras(), 3);
    EXPECT_EQ(QDir(pasta).entryList({u"BKP_*.bks"_s}, QDir::Files).size(), 1);
}

TEST_F(CliBackup, EachQuestionNeedsItsFlag)
{
    const QString arquivo = dir.file(u"copia.bks"_s);
    ASSERT_EQ(executa({u"copiar-banco"_s, banco(), arquivo}).codigo, 0);

    // Another city hall's database: the question and its flag.
    db.executeCommitted(u"UPDATE PREFEITURA SET ID_DEPARTAMENTO = 'Outro'"_s);
    // Only the department was changed, after the copy was made, so a different department under
    // the same CNPJ is enough to raise the question.
    const Saida pergunta = executa({u"restaurar-banco"_s, banco(), arquivo, u"--sem-copia"_s});
    EXPECT_EQ(pergunta.codigo, 1);
    EXPECT_TRUE(pergunta.err.contains(u"Este backup contém dados de outra Prefeitura"_s)) << pergunta.err.toStdString();
    // The program prints the question with line feeds, where the restore class separates the same
    // lines with carriage returns.
    EXPECT_TRUE(pergunta.err.contains(u"CNPJ: 12.345.678/0001-99\nDepart/Sec.: Secretaria de Urbanismo"_s));
    EXPECT_TRUE(pergunta.err.contains(u"--aceitar-prefeitura"_s));
    // The changed name is still there, which shows that the refused restore did not touch the
    // table.
    EXPECT_EQ(db.scalar(u"SELECT ID_DEPARTAMENTO FROM PREFEITURA"_s).toString(), u"Outro"_s);

    const Saida aceita = executa({u"restaurar-banco"_s, banco(), arquivo, u"--sem-copia"_s, u"--aceitar-prefeitura"_s});
    EXPECT_EQ(aceita.codigo, 0) << aceita.err.toStdString();
    // The city hall's own row comes from the archive too, so accepting brings the old department
    // back.
    EXPECT_EQ(db.scalar(u"SELECT ID_DEPARTAMENTO FROM PREFEITURA"_s).toString(), u"Secretaria de Urbanismo"_s);

    // The two flags answer the same question in opposite ways, which is an error of usage. The
    // database matches the archive again by now, so no other question can be the cause.
    const Saida uso = executa({u"restaurar-banco"_s, banco(), arquivo, u"--sem-copia"_s, u"--copia-automatica"_s, dir.path()});
    EXPECT_EQ(uso.codigo, 2);
}

TEST_F(CliBackup, OtherConnectedUsersStopTheRestoreUnlessForced)
{
    const auto server = vireo::test::TestServer::fromEnvironment();
    if (!server)
        GTEST_SKIP() << "needs the test server (scripts/test.sh)";
    // The unique name keeps runs that share the server from meeting in one database.
    const QString caminho = server->databasePath(vireo::test::uniqueName(u"bkpcli"_s));
    vireo::db::ConnectionParams p;
    p.serverName = caminho;
    p.userName = server->adminUser;
    p.password = server->adminPassword;
    vireo::db::Database remoto = vireo::db::Database::create(p);
    // The tables must exist before the rows are inserted.
    vireo::domain::Schema::cria(remoto);
    preenche(remoto);
    const QString arquivo = dir.file(u"servidor.bks"_s);
    // The arguments are taken by value because the user and password flags are appended to them.
    // The password goes through standard input, ended by a line feed.
    const auto comSenha = [&](QStringList args) {
        return runCli(args << u"--usuario"_s << server->adminUser << u"--senha-stdin"_s,
                      server->adminPassword.toUtf8() + '\n');
    };
    // The copy succeeds while the test stays connected; only the restore minds other connections.
    ASSERT_EQ(comSenha({u"copiar-banco"_s, caminho, arquivo}).codigo, 0);
    // This test's own attachment stands for a clerk at another workstation.
    const Saida parada = comSenha({u"restaurar-banco"_s, caminho, arquivo, u"--sem-copia"_s});
    EXPECT_EQ(parada.codigo, 1);
    EXPECT_TRUE(parada.err.contains(u"outra(s) conexão(ões)"_s)) << parada.err.toStdString();
    // Here --forcar overrides the check for other connections, while in copiar-banco it allows an
    // existing file to be replaced.
    const Saida forcada = comSenha({u"restaurar-banco"_s, caminho, arquivo, u"--sem-copia"_s, u"--forcar"_s});
    EXPECT_EQ(forcada.codigo, 0) << forcada.err.toStdString();
    // The database lives on the server and not in the temporary folder, so it has to be dropped
    // explicitly.
    remoto.drop();
}

// A damaged archive (cut short, or a block that does not expand): exit 1, the failure and why
// on lines of their own, the register untouched.
TEST_F(CliBackup, ADamagedArchiveChangesNothing)
{
    const QString inteiro = dir.file(u"inteiro.bks"_s);
    ASSERT_EQ(executa({u"copiar-banco"_s, banco(), inteiro}).codigo, 0);
    QFile f(inteiro);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    QByteArray trocado = bytes;
    // Inverting a byte always changes it, and the length stays the same: in an archive of 1000
    // bytes, those from 500 to 515 differ. This tests damaged content, where the other case tests
    // a missing end.
    for (qsizetype i = trocado.size() / 2; i < trocado.size() / 2 + 16; ++i)
        trocado[i] = char(~trocado[i]);
    const int antes = obras();
    for (const QByteArray &conteudo : {bytes.left(bytes.size() / 2), trocado}) {
        QFile d(dir.file(u"danificado.bks"_s));
        ASSERT_TRUE(d.open(QIODevice::WriteOnly | QIODevice::Truncate));
        d.write(conteudo);
        // Closed before the run so that the separate program finds all the bytes on disk.
        d.close();
        const Saida r = executa({u"restaurar-banco"_s, banco(), d.fileName(), u"--sem-copia"_s});
        EXPECT_EQ(r.codigo, 1);
        const QStringList linhas = r.err.trimmed().split(u'\n');
        // Fatal, because first() and last() need a line to return, and with a single line the
        // failure and its reason would not be apart.
        ASSERT_GE(linhas.size(), 2) << r.err.toStdString();
        EXPECT_EQ(linhas.first(), u"Falha na descompactação do arquivo."_s) << r.err.toStdString();
        // A sentence of its own after the reason.
        EXPECT_TRUE(linhas.last().endsWith(u". Nenhum dado foi alterado."_s)) << r.err.toStdString();
        EXPECT_EQ(obras(), antes);
    }
}

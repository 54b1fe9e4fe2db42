// vireo-cli copiar-banco and restaurar-banco, run as the separate program they are.
#include "BackupFixture.h"

#include "vireo/db/Session.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;
using vireo::backup::test::BackupDatabase;

namespace {

struct Saida
{
    int codigo = -1;
    QString out;
    QString err;
};

Saida roda(const QStringList &args)
{
    QProcess p;
    p.start(qEnvironmentVariable("VIREO_BINARY_DIR", QString::fromUtf8(VIREO_BINARY_DIR_DEFAULT)) + u"/bin/vireo-cli"_s, args);
    Saida s;
    if (p.waitForFinished(120000)) {
        s.codigo = p.exitCode();
        s.out = QString::fromUtf8(p.readAllStandardOutput());
        s.err = QString::fromUtf8(p.readAllStandardError());
    }
    return s;
}

class CliBackup : public BackupDatabase
{
protected:
    // The embedded engine opens a file in one process at a time: the databases are closed
    // while the program runs.
    Saida executa(const QStringList &args)
    {
        const vireo::db::ConnectionParams p = db.params();
        vireo::db::Session::unregisterDatabase(db);
        db.detach();
        const Saida s = roda(args);
        db = vireo::db::Database::attach(p);
        vireo::db::Session::registerDatabase(db);
        return s;
    }

    QString banco() const { return dir.file(u"origem.fdb"_s); }

    int obras() { return db.scalar(u"SELECT COUNT(*) FROM OBRA"_s).toInt(); }
};

} // namespace

TEST_F(CliBackup, CopiesAndRestoresUnattended)
{
    const QString arquivo = dir.file(u"noite.bks"_s);
    const Saida c = executa({u"copiar-banco"_s, banco(), arquivo});
    ASSERT_EQ(c.codigo, 0) << c.err.toStdString();
    EXPECT_TRUE(c.out.contains(u"Título: Backup do VireoPref - 12345678000199Secretaria de Urbanismo"_s)) << c.out.toStdString();
    EXPECT_TRUE(c.out.contains(u"OBRA         3 registros"_s));
    EXPECT_TRUE(c.out.contains(u"compressão"_s));
    EXPECT_TRUE(c.out.contains(u"Cópia gerada."_s));
    EXPECT_TRUE(c.err.isEmpty()) << c.err.toStdString(); // no terminal: no progress

    // An existing file is replaced only when asked.
    const Saida recusa = executa({u"copiar-banco"_s, banco(), arquivo});
    EXPECT_EQ(recusa.codigo, 1);
    EXPECT_TRUE(recusa.err.contains(u"--forcar"_s));
    EXPECT_EQ(executa({u"copiar-banco"_s, banco(), arquivo, u"--forcar"_s}).codigo, 0);

    // Without an answer to the automatic copy question nothing happens.
    insere(db, u"OBRA"_s, {{u"ID_OBRA"_s, 99}, {u"NM_OBRA"_s, u"Depois da cópia"_s}});
    const Saida sem = executa({u"restaurar-banco"_s, banco(), arquivo});
    EXPECT_EQ(sem.codigo, 1);
    EXPECT_TRUE(sem.err.contains(u"Você deseja que esta cópia seja executada?"_s)) << sem.err.toStdString();
    EXPECT_EQ(obras(), 4);

    const Saida simula = executa({u"restaurar-banco"_s, banco(), arquivo, u"--sem-copia"_s, u"--simular"_s});
    EXPECT_EQ(simula.codigo, 0) << simula.err.toStdString();
    EXPECT_TRUE(simula.out.contains(u"OBRA         lidos 3, incluídos 3, descartados 0"_s)) << simula.out.toStdString();
    EXPECT_EQ(obras(), 4);

    const QString pasta = dir.file(u"Backup"_s);
    const Saida r = executa({u"restaurar-banco"_s, banco(), arquivo, u"--copia-automatica"_s, pasta});
    ASSERT_EQ(r.codigo, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(u"SEQUENCIAL_OBRA = 30"_s)) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(u"GEN_ALVARA = 42"_s));
    EXPECT_TRUE(r.out.contains(u"Restauração completada."_s));
    EXPECT_EQ(obras(), 3);
    EXPECT_EQ(QDir(pasta).entryList({u"BKP_*.bks"_s}, QDir::Files).size(), 1);
}

TEST_F(CliBackup, EachQuestionNeedsItsFlag)
{
    const QString arquivo = dir.file(u"copia.bks"_s);
    ASSERT_EQ(executa({u"copiar-banco"_s, banco(), arquivo}).codigo, 0);

    // Another city hall's database: the question and its flag.
    db.executeCommitted(u"UPDATE PREFEITURA SET ID_DEPARTAMENTO = 'Outro'"_s);
    const Saida pergunta = executa({u"restaurar-banco"_s, banco(), arquivo, u"--sem-copia"_s});
    EXPECT_EQ(pergunta.codigo, 1);
    EXPECT_TRUE(pergunta.err.contains(u"Este backup contém dados de outra Prefeitura"_s)) << pergunta.err.toStdString();
    EXPECT_TRUE(pergunta.err.contains(u"CNPJ: 12.345.678/0001-99\nDepart/Sec.: Secretaria de Urbanismo"_s));
    EXPECT_TRUE(pergunta.err.contains(u"--aceitar-prefeitura"_s));
    EXPECT_EQ(db.scalar(u"SELECT ID_DEPARTAMENTO FROM PREFEITURA"_s).toString(), u"Outro"_s);

    const Saida aceita = executa({u"restaurar-banco"_s, banco(), arquivo, u"--sem-copia"_s, u"--aceitar-prefeitura"_s});
    EXPECT_EQ(aceita.codigo, 0) << aceita.err.toStdString();
    EXPECT_EQ(db.scalar(u"SELECT ID_DEPARTAMENTO FROM PREFEITURA"_s).toString(), u"Secretaria de Urbanismo"_s);

    const Saida uso = executa({u"restaurar-banco"_s, banco(), arquivo, u"--sem-copia"_s, u"--copia-automatica"_s, dir.path()});
    EXPECT_EQ(uso.codigo, 2);
}

TEST_F(CliBackup, OtherConnectedUsersStopTheRestoreUnlessForced)
{
    const auto server = vireo::test::TestServer::fromEnvironment();
    if (!server)
        GTEST_SKIP() << "needs the test server (scripts/test.sh)";
    const QString caminho = server->databasePath(vireo::test::uniqueName(u"bkpcli"_s));
    vireo::db::ConnectionParams p;
    p.serverName = caminho;
    p.userName = server->adminUser;
    p.password = server->adminPassword;
    vireo::db::Database remoto = vireo::db::Database::create(p);
    vireo::domain::Schema::cria(remoto);
    preenche(remoto);
    const QString arquivo = dir.file(u"servidor.bks"_s);
    const auto comSenha = [&](QStringList args) {
        QProcess proc;
        proc.start(qEnvironmentVariable("VIREO_BINARY_DIR", QString::fromUtf8(VIREO_BINARY_DIR_DEFAULT)) + u"/bin/vireo-cli"_s,
                   args << u"--usuario"_s << server->adminUser << u"--senha-stdin"_s);
        proc.write(server->adminPassword.toUtf8() + '\n');
        proc.closeWriteChannel();
        Saida s;
        if (proc.waitForFinished(120000)) {
            s.codigo = proc.exitCode();
            s.out = QString::fromUtf8(proc.readAllStandardOutput());
            s.err = QString::fromUtf8(proc.readAllStandardError());
        }
        return s;
    };
    ASSERT_EQ(comSenha({u"copiar-banco"_s, caminho, arquivo}).codigo, 0);
    // This test's own attachment stands for a clerk at another workstation.
    const Saida parada = comSenha({u"restaurar-banco"_s, caminho, arquivo, u"--sem-copia"_s});
    EXPECT_EQ(parada.codigo, 1);
    EXPECT_TRUE(parada.err.contains(u"outra(s) conexão(ões)"_s)) << parada.err.toStdString();
    const Saida forcada = comSenha({u"restaurar-banco"_s, caminho, arquivo, u"--sem-copia"_s, u"--forcar"_s});
    EXPECT_EQ(forcada.codigo, 0) << forcada.err.toStdString();
    remoto.drop();
}

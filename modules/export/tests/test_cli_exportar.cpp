// vireo-cli exportar, run as the separate program it is.
#include "ExportFixture.h"

#include "vireo/test/CliProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <gtest/gtest.h>

using namespace vireo::exportacao::test;
using namespace Qt::StringLiterals;

namespace {

using Saida = vireo::test::CliOutput;

// Runs the exportar command in a process of its own on a register filled by the fixture, then
// judges it from outside: exit code, both output streams, the files in the output directory and
// the mark left on the work. Code 0 is a finished run, 1 a run that failed and 2 a command line
// that was not accepted. The server variant at the end repeats the run with credentials read from
// a settings file.
class CliExportar : public ExportDatabase
{
protected:
    Saida executa(const QStringList &args) { return vireo::test::runCliDetached(db, QStringList{u"exportar"_s} + args); }
};

} // namespace

TEST_F(CliExportar, WritesTheFilePrintsItsPathAndMarksTheWorks)
{
    addOwner(u"12345678901"_s);
    const int obra = addWork(u"12345678901"_s, at(2026, 3, 10, 9));

    const Saida s = executa({params.serverName, u"--mes"_s, u"03"_s, u"--ano"_s, u"2026"_s, u"--diretorio"_s, out.path()});
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    ASSERT_EQ(files().size(), 1);
    // Standard output holds the path and a line end and nothing else, so another program can read
    // it as it is.
    EXPECT_EQ(s.out, out.path() + u'/' + files().constFirst() + u'\n');
    // Header, one work and the closing line; the work has no certificate.
    EXPECT_EQ(readLines(out.file(files().constFirst())).size(), 3);
    EXPECT_EQ(mark(obra), u"S"_s);

    // A folder given relative to where the tool runs: the path written (and handed to the
    // transmitter, which runs in a folder of its own) is the full one.
    const QString relativa = QDir::current().relativeFilePath(out.path()) + u"/../"_s + QFileInfo(out.path()).fileName();
    // The work already carries "S" from the first run, and exporting its month again still
    // succeeds. The month is accepted with or without the leading zero.
    const Saida r = executa({params.serverName, u"--mes"_s, u"3"_s, u"--ano"_s, u"2026"_s, u"--diretorio"_s, relativa});
    ASSERT_EQ(r.codigo, 0) << r.err.toStdString();
    const QString escrito = r.out.trimmed();
    // The folder passed contains "/../", so this holds only if the path is made absolute and also
    // cleaned.
    EXPECT_TRUE(escrito.startsWith(out.path() + u'/')) << escrito.toStdString();
    EXPECT_TRUE(QFileInfo::exists(escrito)) << escrito.toStdString();
}

// The file is complete and the marks are settled before the transmitter is looked for. Exit code 1
// therefore does not mean that nothing was exported: file and "S" both stay.
TEST_F(CliExportar, MissingTransmitterIsReportedAfterTheFileIsWritten)
{
    addOwner(u"12345678901"_s);
    const int obra = addWork(u"12345678901"_s, at(2026, 3, 10, 9));

    const Saida s = executa(
        {params.serverName, u"--mes=3"_s, u"--ano=2026"_s, u"--diretorio"_s, out.path(), u"--transmitir"_s});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.err.contains(u"Programa de transmissão não encontrado"_s)) << s.err.toStdString();
    EXPECT_EQ(files().size(), 1);
    EXPECT_EQ(mark(obra), u"S"_s);
}

TEST_F(CliExportar, WrongArgumentsAreUsageErrors)
{
    struct Caso
    {
        QStringList args;
        int codigo;
    };
    // A month of 13, a two-digit year, a missing directory option and a missing database are
    // refused as usage, code 2. A directory that does not exist is a well-formed argument, so the
    // run starts and fails with 1.
    const Caso casos[] = {
        {{params.serverName, u"--mes"_s, u"13"_s, u"--ano"_s, u"2026"_s, u"--diretorio"_s, out.path()}, 2},
        {{params.serverName, u"--mes"_s, u"3"_s, u"--ano"_s, u"26"_s, u"--diretorio"_s, out.path()}, 2},
        {{params.serverName, u"--mes"_s, u"3"_s, u"--ano"_s, u"2026"_s}, 2},
        {{u"--mes"_s, u"3"_s, u"--ano"_s, u"2026"_s, u"--diretorio"_s, out.path()}, 2},
        {{params.serverName, u"--mes"_s, u"3"_s, u"--ano"_s, u"2026"_s, u"--diretorio"_s, out.file(u"nao-existe"_s)}, 1},
    };
    for (const Caso &c : casos) {
        const Saida s = executa(c.args);
        EXPECT_EQ(s.codigo, c.codigo) << c.args.join(u' ').toStdString() << "\n" << s.err.toStdString();
    }
    EXPECT_TRUE(files().isEmpty());
}

namespace {

// The register on the private test server; the tool finds the server's credentials in the
// installation's settings file.
class CliExportarNoServidor : public CliExportar
{
protected:
    void SetUp() override
    {
        server = vireo::test::TestServer::fromEnvironment();
        if (!server)
            GTEST_SKIP() << "no test server (run the tests through scripts/test.sh)";
        createDatabase(vireo::test::newServerDatabaseParams(*server, vireo::test::uniqueName(u"exportar"_s)));
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp skipped the test, and then there is no
        // database to drop.
        if (!server)
            return;
        CliExportar::TearDown();
        db.drop();
    }
    std::optional<vireo::test::TestServer> server;
};

} // namespace

TEST_F(CliExportarNoServidor, TakesTheServersCredentialsFromTheSettingsFile)
{
    addOwner(u"12345678901"_s);
    const int obra = addWork(u"12345678901"_s, at(2026, 3, 10, 9));
    const QString ini = dir.file(u"Vireo.INI"_s);
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Narrowed before the password is written, so the content is never there under wider
        // permissions. The check for "Aviso" further down relies on it as well.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        f.write(u"[DATABASE]\r\nADMIN_USER=%1\r\nADMIN_PASSWORD=%2\r\n"_s.arg(server->adminUser, server->adminPassword)
                    .toUtf8());
    }
    const QStringList run{params.serverName, u"--mes"_s, u"3"_s, u"--ano"_s, u"2026"_s, u"--diretorio"_s, out.path()};

    // Run first, while the output directory is still empty, to show that a run without credentials
    // stops before it creates a file.
    const Saida semCredenciais = executa(run + QStringList{u"--configuracao"_s, dir.file(u"nenhum.INI"_s)});
    EXPECT_EQ(semCredenciais.codigo, 1);
    EXPECT_TRUE(semCredenciais.err.contains(u"ADMIN_USER e ADMIN_PASSWORD"_s)) << semCredenciais.err.toStdString();
    EXPECT_TRUE(files().isEmpty());

    const Saida s = executa(run + QStringList{u"--configuracao"_s, ini});
    ASSERT_EQ(s.codigo, 0) << s.err.toStdString();
    EXPECT_FALSE(s.err.contains(u"Aviso"_s)) << "the file is its owner's only";
    ASSERT_EQ(files().size(), 1);
    EXPECT_EQ(readLines(out.file(files().constFirst())).size(), 3);
    EXPECT_EQ(mark(obra), u"S"_s);
}

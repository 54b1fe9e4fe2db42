// The program itself, copied into a folder of its own (it writes its logs beside itself).
#include "vireo/test/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using vireo::test::TempDir;

namespace {

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program is copied because its logs go beside it; a fresh folder keeps them out of
        // the build folder and apart from those of other tests.
        program = programDir.file(u"updverify"_s);
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(UPDVERIFY_PROGRAM), program));
    }

    // Exit code; no display, so a message goes to stderr instead of waiting for a click.
    int run(const QStringList &args, const QString &firebird = QString())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // displayAvailable looks at these three variables, so without them the window plug-in is
        // not loaded.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        // The libraries stay in the build's program folder.
        const QString libs = QFileInfo(QString::fromUtf8(UPDVERIFY_PROGRAM)).absolutePath();
        // Put before an inherited path, so that the copy finds the build's own libraries first.
        env.insert(u"LD_LIBRARY_PATH"_s, libs + u':' + env.value(u"LD_LIBRARY_PATH"_s));
        // Replaces a FIREBIRD set on the machine, so that its folder is not the one searched.
        env.insert(u"FIREBIRD"_s, firebird.isEmpty() ? programDir.path() : firebird);
        p.setProcessEnvironment(env);
        p.start(program, args);
        // False after 60 seconds and also when the program could not be started. The values -1
        // here and -2 for a crash keep both apart from an exit code of 0.
        if (!p.waitForFinished(60000))
            return -1;
        stderrText = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }

    TempDir programDir;
    QString program;
    QString stderrText;
};

} // namespace

#ifdef Q_OS_LINUX
TEST_F(ProgramTest, WritesItsLogsBesideItselfAndAlwaysExitsWithZero)
{
    TempDir zenta;
    const QString blocked = programDir.file(u"InstFlag.Log"_s);

    EXPECT_EQ(run({}), 0);
    EXPECT_FALSE(QFile::exists(blocked));

    // The folder is empty, so there is neither an installed version nor a database, and the run
    // blocks the installation.
    EXPECT_EQ(run({u"3.3.0"_s, zenta.path()}), 0);
    QFile log(blocked);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), QByteArray("Não encontrado o banco de dados do ZENTA.\r\r"
                                        "Providencie a instalação da versão completa 3.3.0.\n"));
    EXPECT_TRUE(stderrText.contains(u"Atualização do ZENTA"_s)) << stderrText.toStdString();

    // The log of the run before is still there, and this run has to remove it.
    EXPECT_EQ(run({u"BD"_s}), 0);
    EXPECT_FALSE(QFile::exists(blocked));
}

TEST_F(ProgramTest, ModeFbEditsTheConfigurationTheVariableNames)
{
    TempDir firebird;
    QFile conf(firebird.file(u"firebird.conf"_s));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("#ExternalFileAccess = None\n");
    // Closed first, so that the buffered bytes are in the file when the program reads it.
    conf.close();

    EXPECT_EQ(run({u"FB"_s}, firebird.path()), 0);
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    EXPECT_EQ(conf.readAll(), QByteArray("ExternalFileAccess = Full\n"));
}
#endif

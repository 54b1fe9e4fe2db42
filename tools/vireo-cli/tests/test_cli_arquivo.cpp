// vireo-cli arquivo, run as the separate program it is, also killed half-way.
#include "vireo/test/TestDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Puts "arquivo" in front of the arguments, so the tests name only the action and its operands. A
// crash gives -1 and so fails any expected code.
CliRun cli(const QStringList &args)
{
    QProcess p;
    p.start(QString::fromUtf8(VIREO_CLI_EXE), QStringList{u"arquivo"_s} + args);
    EXPECT_TRUE(p.waitForFinished(120000));
    CliRun r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The same seed gives the same bytes on every run. The generator fills 32-bit words, n / 4 of
// them, so n has to be a multiple of 4, as 6000000 and 4000000 are.
QByteArray randomBytes(qsizetype n, quint32 seed)
{
    QRandomGenerator g(seed);
    QByteArray b(n, Qt::Uninitialized);
    g.fillRange(reinterpret_cast<quint32 *>(b.data()), n / 4);
    return b;
}

// Creates missing folders first. ASSERT macros need a void function, and a failure here leaves
// this helper but not the test that called it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// An unreadable or missing file gives empty bytes, which match neither of the copies compared
// below.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Needs a file system that tells A.txt from a.txt. Packing both must fail, name both and leave no
// archive behind.
TEST(CliArquivo, RefusesWhatWouldLoseFiles)
{
    vireo::test::TempDir dir;
    writeFile(dir.file(u"src/A.txt"_s), "upper");
    writeFile(dir.file(u"src/a.txt"_s), "lower");
    const CliRun pack = cli({u"empacotar"_s, dir.file(u"c.bks"_s), dir.file(u"src/*.txt"_s)});
    EXPECT_EQ(pack.exitCode, 1);
    EXPECT_TRUE(pack.err.contains(dir.file(u"src/A.txt"_s)) && pack.err.contains(dir.file(u"src/a.txt"_s)))
        << pack.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.file(u"c.bks"_s)));

    // Names match in either case, as masks do: one of the two must go.
    ASSERT_TRUE(QFile::remove(dir.file(u"src/A.txt"_s)));
    ASSERT_EQ(cli({u"empacotar"_s, dir.file(u"c.bks"_s), dir.file(u"src/a.txt"_s)}).exitCode, 0);
    // An empty or blank destination is a usage error, code 2, unlike the failed packing above,
    // code 1.
    for (const QString &empty : {u""_s, u"  "_s}) {
        const CliRun r = cli({u"restaurar"_s, dir.file(u"c.bks"_s), empty});
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(u"vazio"_s)) << r.err.toStdString();
    }
}

// The folder standing at out/a.txt makes opening the file for writing fail although the archive
// itself is good.
TEST(CliArquivo, AWriteFailureNamesThePathAndTheReason)
{
    vireo::test::TempDir dir;
    writeFile(dir.file(u"src/a.txt"_s), "a");
    ASSERT_EQ(cli({u"empacotar"_s, dir.file(u"c.bks"_s), dir.file(u"src/a.txt"_s)}).exitCode, 0);
    // A folder where the file should go: a write failure, not a read one.
    QDir().mkpath(dir.file(u"out/a.txt"_s));
    const CliRun r = cli({u"restaurar"_s, dir.file(u"c.bks"_s), dir.file(u"out"_s)});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(u"Erro 2: Erro na gravação do arquivo: "_s)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(dir.file(u"out/a.txt"_s))) << r.err.toStdString();
}

TEST(CliArquivo, AVolumeSetKilledHalfWayLeavesTheOlderSetToRestore)
{
    vireo::test::TempDir dir;
    const QString set = dir.file(u"set/mv.bks"_s);
    QDir().mkpath(dir.file(u"set"_s));
    // The copies differ in size as well as in seed, so the byte count printed on a failure helps
    // tell which one was restored.
    const QByteArray older = randomBytes(6000000, 7);
    const QByteArray newer = randomBytes(4000000, 8);
    writeFile(dir.file(u"src/dados.bin"_s), older);
    const CliRun first = cli({u"empacotar"_s, set, dir.file(u"src/*"_s), u"--volume"_s, u"500000"_s});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();

    writeFile(dir.file(u"src/dados.bin"_s), newer);
    // Killed at moments through the copy; every time the set restores one whole copy, or is
    // refused.
    for (const int afterMs : {10, 20, 30, 40, 50, 60, 70, 85, 100}) {
        // The set is not rebuilt between rounds: each one starts from what the previous kill left,
        // so leftovers are tested too. A process that finishes before its delay simply leaves the
        // newer copy.
        QProcess p;
        p.start(QString::fromUtf8(VIREO_CLI_EXE),
                {u"arquivo"_s, u"empacotar"_s, set, dir.file(u"src/*"_s), u"--volume"_s, u"500000"_s, u"--nivel"_s, u"maximo"_s});
        ASSERT_TRUE(p.waitForStarted());
        QThread::msleep(afterMs);
        p.kill();
        // Waits until the killed process is gone, so nothing is still writing to the set when the
        // restore reads it.
        p.waitForFinished();

        // A folder for each delay, so a file restored in an earlier round cannot be taken for this
        // one's result.
        const QString out = dir.file(u"out%1"_s.arg(afterMs));
        const CliRun r = cli({u"restaurar"_s, set, out});
        if (r.exitCode != 0) {
            // Killed while the volumes took their names one after the other: the restore
            // refuses the mixed set, naming the file; it never passes it for a copy.
            EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(u"dados.bin"_s)) << r.err.toStdString();
            // A refused restore must not leave a partial file under the final name either.
            EXPECT_FALSE(QFileInfo::exists(out + u"/dados.bin"_s));
            continue;
        }
        const QByteArray restored = readFile(out + u"/dados.bin"_s);
        // Compares whole contents: a mix of the two copies, or a shortened one, fails.
        EXPECT_TRUE(restored == older || restored == newer) << "killed after " << afterMs << " ms: " << restored.size();
    }
}

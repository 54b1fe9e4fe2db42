/*
 * Kills vireo-cli while it writes and checks that other programs sharing the same lock folder are
 * not held up. Two databases are made first: one is kept open by a helper process for the whole
 * test, the other is opened afresh after each kill. At the end the held one must be refused with a
 * clear message, and the helper must still close normally.
 */
#include "CliRun.h"

#include "vireo/test/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Two minutes bound the waits for a process to answer or end, so that a hang shows up as a failure
// instead of stalling the suite.
constexpr int kWatchdogMs = 120000;

void startIn(QProcess &p, const QProcessEnvironment &env, const QString &program, const QStringList &args)
{
    p.setProcessEnvironment(env);
    p.start(program, args);
    EXPECT_TRUE(p.waitForStarted());
}

} // namespace

// A user's second program keeps a register open while vireo-cli is killed in the middle of
// writing a sample register: every next start opens its register at once, and the other
// program goes on working. The programs use the user's default lock directory.
TEST(CliBanco, AKilledWriteBesideAnotherProgramLeavesTheNextStartsWorking)
{
    vireo::test::TempDir dir;
    QDir().mkpath(dir.file(u"run"_s));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All processes get this one environment. Dropping FIREBIRD_LOCK puts them on the default lock
    // folder, and that is what makes them share it.
    env.insert(u"XDG_RUNTIME_DIR"_s, dir.file(u"run"_s));
    env.remove(u"FIREBIRD_LOCK"_s);
    const QString cliExe = QString::fromUtf8(VIREO_CLI_EXE);
    // Runs the tool to its end and returns its exit code and error text. Each call gets "abc" as
    // input, for the commands that read a password. A run that hangs is killed and then waited for
    // again.
    const auto run = [&](const QStringList &args) {
        QProcess p;
        startIn(p, env, cliExe, args);
        p.write("abc\n");
        p.closeWriteChannel();
        const bool ended = p.waitForFinished(kWatchdogMs);
        if (!ended)
            p.kill();
        EXPECT_TRUE(ended) << "vireo-cli " << args.join(u' ').toStdString() << " hung";
        p.waitForFinished();
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardError()));
    };
    const QString held = dir.file(u"outro.idb"_s);
    const QString mine = dir.file(u"meu.idb"_s);
    for (const QString &file : {held, mine})
        ASSERT_EQ(run({u"criar-banco"_s, file, u"--admin"_s, u"ADMIN"_s, u"--senha-admin-stdin"_s}).first, 0);

    QProcess holder;
    startIn(holder, env, QString::fromUtf8(LOCK_PROBE), {u"segurar"_s, held});
    // The helper prints "pronto" when it is ready; the kills must not begin before that.
    ASSERT_TRUE(holder.waitForReadyRead(kWatchdogMs));
    ASSERT_EQ(holder.readLine().trimmed(), "pronto");

    int killed = 0;
    for (const int afterMs : {150, 600, 1200}) {
        const QString sample = dir.file(u"exemplo.idb"_s);
        QProcess writer;
        startIn(writer, env, cliExe,
                {u"criar-banco"_s, sample, u"--admin"_s, u"ADMIN"_s, u"--senha-admin-stdin"_s, u"--exemplo"_s, u"5000"_s});
        writer.write("abc\n");
        writer.closeWriteChannel();
        QThread::msleep(afterMs);
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished(kWatchdogMs));
        // Adds 1 only when the kill really ended the process. At least one of the three must, or
        // the test has proved nothing.
        killed += writer.exitStatus() == QProcess::CrashExit;
        // criar-banco refuses an existing file, so the next round needs the name free.
        QFile::remove(sample);

        const auto next = run({u"info-banco"_s, mine});
        EXPECT_EQ(next.first, 0) << "after a kill at " << afterMs << " ms: " << next.second.toStdString();
    }
    EXPECT_GT(killed, 0) << "every run ended before its kill";

    // The register the other program holds is refused in plain words, the engine's below.
    const auto busy = run({u"info-banco"_s, held});
    EXPECT_EQ(busy.first, 1);
    EXPECT_TRUE(busy.second.startsWith(u"O banco de dados %1 está aberto por outro programa"_s.arg(held)))
        << busy.second.toStdString();
    EXPECT_TRUE(busy.second.contains(u"already opened"_s)) << busy.second.toStdString();

    // The line break tells the helper to finish.
    holder.write("\n");
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(kWatchdogMs));
    EXPECT_EQ(holder.exitCode(), 0) << "the other program could not close its register";
}

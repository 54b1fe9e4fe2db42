/*
 * Checks that a second start with the same key finds the first one, both inside one process and
 * between real processes. The process tests run a probe program that reports on its standard
 * output whether it came first or second, or was asked to come forward. The fixture turns a short
 * description of a desktop into the environment a probe gets. A test starts a holding probe, waits
 * for its first line, runs another probe against it and then ends the holder; without that wait
 * the two would race for first place.
 */
#include "vireo/ui/SingleInstance.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using vireo::ui::SingleInstance;

TEST(SingleInstance, SecondStartAsksTheFirstToComeForward)
{
    // A random key keeps the test apart from other runs on the same machine.
    const QString key = u"VireoTeste-"_s + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstance first(key);
    ASSERT_TRUE(first.isFirst());
    int requests = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++requests; });

    SingleInstance second(key);
    EXPECT_FALSE(second.isFirst());
    QEventLoop loop;
    // Ends the loop after two seconds, so a request that is not delivered fails at the count below
    // instead of hanging the test.
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    QObject::connect(&first, &SingleInstance::activationRequested, &loop, &QEventLoop::quit);
    // The request may already have arrived while the second object was being built. Waiting then
    // would last until the timer, as no further signal is due.
    if (requests == 0)
        loop.exec();
    EXPECT_EQ(requests, 1);
}

#ifdef Q_OS_UNIX
namespace {

struct Desktop
{
    QString runtimeDir; // empty: unset
    QString session;
    QString display;
};

// Two programs started as two processes, each with its own desktop environment.
class SingleInstanceProcesses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid() && temp.isValid());
        ASSERT_EQ(chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    }

    QProcessEnvironment environment(const Desktop &d) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The tester's own desktop must not leak into the probes. WAYLAND_DISPLAY is not set
        // again, so the probes differ by DISPLAY alone.
        for (const char16_t *name : {u"XDG_RUNTIME_DIR", u"XDG_SESSION_ID", u"DISPLAY", u"WAYLAND_DISPLAY"})
            env.remove(QString::fromUtf16(name));
        if (!d.runtimeDir.isEmpty())
            env.insert(u"XDG_RUNTIME_DIR"_s, d.runtimeDir);
        env.insert(u"XDG_SESSION_ID"_s, d.session);
        env.insert(u"DISPLAY"_s, d.display);
        // Sends temporary files to the fixture's own directory, where the tests can look for the
        // fallback directory.
        env.insert(u"TMPDIR"_s, temp.path());
        return env;
    }

    // Starts the first program and waits until it listens; it keeps running.
    void startFirst(QProcess &p, const Desktop &d) const
    {
        p.setProcessEnvironment(environment(d));
        p.start(QStringLiteral(SINGLEINSTANCE_PROBE), {key, u"hold"_s});
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(p.waitForReadyRead(20000));
        ASSERT_EQ(p.readLine().trimmed(), "first");
    }

    // A probe that hangs gives a text that matches no expected word, so the caller's comparison
    // fails and shows why.
    QByteArray startAnother(const Desktop &d) const
    {
        QProcess p;
        p.setProcessEnvironment(environment(d));
        p.start(QStringLiteral(SINGLEINSTANCE_PROBE), {key});
        if (!p.waitForFinished(20000))
            return "did not finish";
        return p.readAllStandardOutput().trimmed();
    }

    // Closing the input gives the holding probe an end of file, its cue to leave. The last wait
    // collects a killed process before its QProcess is destroyed.
    static void stop(QProcess &p)
    {
        p.closeWriteChannel();
        if (!p.waitForFinished(20000))
            p.kill();
        p.waitForFinished();
    }

    QTemporaryDir runtime, temp;
    const QString key = u"VireoTeste-"_s + QUuid::createUuid().toString(QUuid::Id128);
};

} // namespace

TEST_F(SingleInstanceProcesses, OnlyTheSameUserOnTheSameDesktopIsSentToTheRunningOne)
{
    const Desktop here{runtime.path(), u"7"_s, u":0"_s};
    struct Case { const char *name; Desktop other; QByteArray expected; };
    const Case cases[] = {
        {"same desktop", here, "second"},
        {"another session", {runtime.path(), u"8"_s, u":0"_s}, "first"},
        {"another display", {runtime.path(), u"7"_s, u":1"_s}, "first"},
    };
    for (const Case &c : cases) {
        QProcess first;
        startFirst(first, here);
        // The socket lives in the runtime directory only.
        EXPECT_EQ(QDir(runtime.path()).entryList(QDir::System | QDir::NoDotAndDotDot).size(), 1) << c.name;
        // Qt lists sockets as system entries, hence QDir::System.
        EXPECT_TRUE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty());
        EXPECT_EQ(startAnother(c.other), c.expected) << c.name;
        if (c.expected == "second") {
            EXPECT_TRUE(first.waitForReadyRead(20000)) << c.name;
            EXPECT_EQ(first.readLine().trimmed(), "activated") << c.name;
        }
        stop(first);
    }
}

TEST_F(SingleInstanceProcesses, WithoutARuntimeDirectoryAPrivateOneOfOursServes)
{
    const Desktop none{QString(), u"7"_s, u":0"_s};
    const QString ours = temp.path() + u"/vireo-"_s + QString::number(geteuid());
    {
        QProcess first;
        startFirst(first, none);
        EXPECT_EQ(startAnother(none), "second");
        stop(first);
    }
    // The mask keeps the owner, group and other digits and drops the 0x0700 digit, which describes
    // the current user. The result must be 0x7000: everything for the owner, nothing for the rest.
    EXPECT_EQ(QFileInfo(ours).permissions() & 0x7077,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A runtime directory others can enter is not used.
    ASSERT_EQ(chmod(QFile::encodeName(runtime.path()).constData(), 0777), 0);
    const Desktop open{runtime.path(), u"7"_s, u":0"_s};
    QProcess first;
    startFirst(first, open);
    // This probe has no runtime directory, so it can meet the holder only in the fallback one.
    EXPECT_EQ(startAnother(none), "second") << "the open runtime directory was used";
    stop(first);
    EXPECT_TRUE(QDir(runtime.path()).entryList(QDir::System | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(SingleInstanceProcesses, AnotherUsersDirectoryNeverMakesAStartExit)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give a directory to another user";
    const Desktop none{QString(), u"7"_s, u":0"_s};
    const QByteArray ours = QFile::encodeName(temp.path() + u"/vireo-"_s + QString::number(geteuid()));
    // Takes the fallback name before a probe runs and hands it to user 65534, while the probes run
    // as root.
    ASSERT_EQ(mkdir(ours.constData(), 0777), 0);
    ASSERT_EQ(chown(ours.constData(), 65534, 65534), 0);
    // Whatever listens there, both starts go on.
    QProcess first;
    startFirst(first, none);
    EXPECT_EQ(startAnother(none), "first");
    stop(first);
}
#endif

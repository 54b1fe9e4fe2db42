#include "vireo/db/Database.h"
#include "vireo/db/LockDirectory.h"
#include "vireo/test/TestDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace vireo;

namespace {

// Generous: only a hang may reach it, and then the test fails instead of blocking.
constexpr int kWatchdogMs = 120000;

// Programs on the embedded engine in a user's session of their own: XDG_RUNTIME_DIR in the
// test's directory and no FIREBIRD_LOCK, so the layer picks (and looks after) the default
// lock directory; or an explicit FIREBIRD_LOCK.
class Session
{
public:
    explicit Session(const test::TempDir &dir, const QString &explicitLock = {})
    {
        QDir().mkpath(dir.file(u"run"_s));
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(u"XDG_RUNTIME_DIR"_s, dir.file(u"run"_s));
        if (explicitLock.isEmpty()) {
            m_env.remove(u"FIREBIRD_LOCK"_s);
            m_lock = dir.file(u"run/vireo-firebird-%1"_s.arg(::getuid()));
        } else {
            m_env.insert(u"FIREBIRD_LOCK"_s, explicitLock);
            m_lock = explicitLock;
        }
    }
    QString lock() const { return m_lock; }

    struct Run
    {
        int exitCode = -1;
        bool crashed = false;
        QString out;
    };
    Run run(const QStringList &args) const
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(QString::fromUtf8(LOCK_PROBE), args);
        Run r;
        if (!p.waitForFinished(kWatchdogMs)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "lock_probe " << args.join(u' ').toStdString() << " hung";
            return r;
        }
        r.exitCode = p.exitCode();
        r.crashed = p.exitStatus() == QProcess::CrashExit;
        r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return r;
    }
    std::unique_ptr<QProcess> launch(const QStringList &args) const
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(m_env);
        p->start(QString::fromUtf8(LOCK_PROBE), args);
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }
    // A program that keeps running (holding a database, or a lock file's mutex) until closed.
    std::unique_ptr<QProcess> start(const QStringList &args) const
    {
        auto p = launch(args);
        EXPECT_TRUE(p->waitForReadyRead(kWatchdogMs));
        EXPECT_EQ(p->readLine().trimmed(), "pronto");
        return p;
    }
    static int close(QProcess &p)
    {
        p.write("\n");
        p.closeWriteChannel();
        if (!p.waitForFinished(kWatchdogMs)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "a holder did not end";
        }
        return p.exitCode();
    }

private:
    QProcessEnvironment m_env;
    QString m_lock;
};

QString newDatabase(const test::TempDir &dir, const QString &name)
{
    db::ConnectionParams p = test::newDatabaseParams(dir, name);
    db::Database::create(p).detach();
    return p.serverName;
}

QStringList movedAside(const Session &s)
{
    const QFileInfo lock(s.lock());
    return QDir(lock.path()).entryList({lock.fileName() + u".preso-*"_s}, QDir::Dirs);
}

ino_t inodeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

bool listed(const std::vector<db::LockDirectory::User> &users, qint64 pid)
{
    return std::any_of(users.begin(), users.end(), [pid](const auto &u) { return u.pid == pid; });
}

} // namespace

// A program killed while it held the mutex of a lock file that another live program still
// has open: without recovery every later attach of the user waits forever.
TEST(LockDirectory, AJammedDirectoryIsMovedAsideAndTheNextProgramsWork)
{
    test::TempDir dir;
    const QString a = newDatabase(dir, u"a.fdb"_s);
    const QString b = newDatabase(dir, u"b.fdb"_s);
    Session s(dir);
    auto holder = s.start({u"segurar"_s, a});
    const QString trace = s.lock() + u"/fb12_trace"_s;
    ASSERT_TRUE(QFileInfo::exists(trace)) << QDir(s.lock()).entryList().join(u' ').toStdString();
    db::LockDirectory lock(s.lock());
    EXPECT_TRUE(lock.stuckFiles().empty());
    EXPECT_TRUE(listed(lock.users(), holder->processId()));

    const Session::Run killed = s.run({u"prender"_s, trace});
    ASSERT_TRUE(killed.crashed) << killed.out.toStdString();
    const auto stuck = lock.stuckFiles();
    ASSERT_EQ(stuck.size(), 1u);
    EXPECT_EQ(stuck.front().name, u"fb12_trace"_s);

    // Two programs start at once: one of them replaces the directory, both work.
    const ino_t before = inodeOf(s.lock());
    auto other = s.launch({u"abrir"_s, a, u"20"_s});
    const Session::Run next = s.run({u"abrir"_s, b, u"20"_s});
    EXPECT_EQ(next.exitCode, 0) << next.out.toStdString();
    ASSERT_TRUE(other->waitForFinished(kWatchdogMs));
    EXPECT_EQ(other->exitCode(), 2) << "a is the holder's: " << other->readAllStandardOutput().toStdString();
    EXPECT_NE(inodeOf(s.lock()), before);
    const QStringList aside = movedAside(s);
    ASSERT_EQ(aside.size(), 1);
    // The holder keeps the old directory, still open, until it ends.
    EXPECT_TRUE(listed(db::LockDirectory(QFileInfo(s.lock()).path() + u'/' + aside.front()).users(),
                       holder->processId()));
    // Later programs share the fresh directory; the old one stays while the holder uses it.
    EXPECT_EQ(s.run({u"abrir"_s, b, u"20"_s}).exitCode, 0);
    EXPECT_EQ(movedAside(s), aside);

    holder->kill();
    holder->waitForFinished(kWatchdogMs);
    EXPECT_EQ(s.run({u"abrir"_s, a, u"20"_s}).exitCode, 0);
    EXPECT_TRUE(movedAside(s).isEmpty()) << "no process uses the old directory any more";
}

// Two programs of the user at once: the directory is theirs to share, nothing is moved, and
// the second one on the same register gets the engine's refusal at once.
TEST(LockDirectory, TwoLivePrograms)
{
    test::TempDir dir;
    const QString a = newDatabase(dir, u"a.fdb"_s);
    const QString b = newDatabase(dir, u"b.fdb"_s);
    Session s(dir);
    auto first = s.start({u"segurar"_s, a});
    const ino_t before = inodeOf(s.lock());

    EXPECT_EQ(s.run({u"abrir"_s, b, u"20"_s}).exitCode, 0);
    const Session::Run same = s.run({u"abrir"_s, a, u"20"_s});
    EXPECT_EQ(same.exitCode, 2) << same.out.toStdString();
    auto second = s.start({u"segurar"_s, b});
    EXPECT_EQ(Session::close(*second), 0);
    EXPECT_EQ(Session::close(*first), 0);

    EXPECT_EQ(inodeOf(s.lock()), before);
    EXPECT_TRUE(movedAside(s).isEmpty());
}

// Where the directory cannot be replaced (one given through FIREBIRD_LOCK, or a mutex whose
// owner still runs but never lets go), the attach gives up in bounded time with a message
// that says what to do and which programs hold the directory.
TEST(LockDirectory, AnAttachThatCannotGetTheLockFailsInBoundedTimeWithTheMessage)
{
    test::TempDir dir;
    const QString a = newDatabase(dir, u"a.fdb"_s);
    const QString b = newDatabase(dir, u"b.fdb"_s);
    QDir().mkpath(dir.file(u"travas"_s));
    const Session given(dir, dir.file(u"travas"_s));
    const Session ownDefault(dir);
    for (const Session *s : {&given, &ownDefault}) {
        SCOPED_TRACE(s->lock().toStdString());
        auto holder = s->start({u"segurar"_s, a});
        const QString trace = s->lock() + u"/fb12_trace"_s;
        std::unique_ptr<QProcess> liveOwner;
        if (s == &given)
            ASSERT_TRUE(s->run({u"prender"_s, trace}).crashed);
        else
            liveOwner = s->start({u"prender-vivo"_s, trace});

        const Session::Run r = s->run({u"abrir"_s, b, u"2"_s});
        EXPECT_EQ(r.exitCode, 3) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(u"não respondeu em 2 segundos"_s)) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(u"Feche todas as janelas do VireoPref e do vireo-cli e tente de novo"_s));
        EXPECT_TRUE(r.out.contains(QString::number(holder->processId()))) << r.out.toStdString();
        EXPECT_TRUE(movedAside(*s).isEmpty());

        holder->kill();
        holder->waitForFinished(kWatchdogMs);
        if (liveOwner) {
            liveOwner->kill();
            liveOwner->waitForFinished(kWatchdogMs);
        }
        // With every program of the directory gone the engine starts its files afresh.
        EXPECT_EQ(s->run({u"abrir"_s, b, u"20"_s}).exitCode, 0);
    }
}

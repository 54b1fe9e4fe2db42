#include "vireo/db/LockDirectory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
#include <pthread.h>
#define VIREO_READS_ENGINE_MUTEXES 1
#endif

using namespace Qt::StringLiterals;

namespace vireo::db {

namespace {

#ifdef VIREO_READS_ENGINE_MUTEXES
// The start of every shared-memory file of Firebird 3 on Linux: type, header version, version,
// creation time, then the process-shared pthread mutex that guards the file.
struct SharedMemoryHeader
{
    std::uint16_t type;
    std::uint16_t headerVersion;
    std::uint16_t version;
    std::int32_t date;
    std::uint32_t time;
    pthread_mutex_t mutex;
};
static_assert(offsetof(SharedMemoryHeader, mutex) == 16);

// Whether a thread id names a thread that still runs (a zombie's threads do not).
bool threadRuns(long long tid)
{
    if (::kill(pid_t(tid), 0) != 0 && errno != EPERM)
        return false;
    QFile stat(u"/proc/%1/stat"_s.arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return true; // no /proc: kill's answer stands
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size())
        return true;
    const char state = line.at(close + 2);
    return state != 'Z' && state != 'X';
}
#endif

QString procLink(const QString &path)
{
    return QFile::symLinkTarget(path);
}

} // namespace

LockDirectory::LockDirectory(QString path) : m_path(QDir::cleanPath(std::move(path))) {}

std::vector<LockDirectory::StuckFile> LockDirectory::stuckFiles() const
{
    std::vector<StuckFile> stuck;
#ifdef VIREO_READS_ENGINE_MUTEXES
    const QFileInfoList files = QDir(m_path).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &info : files) {
        if (info.size() < qint64(sizeof(SharedMemoryHeader)))
            continue;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        SharedMemoryHeader header;
        if (file.read(reinterpret_cast<char *>(&header), sizeof header) != qint64(sizeof header))
            continue;
        // Firebird's shared-memory types count down from 0xFF; header version 1 is Firebird 3.
        if (header.type < 0xF0 || header.headerVersion != 1)
            continue;
        // glibc keeps the lock word and the owner's thread id in the mutex itself.
        const int lockWord = header.mutex.__data.__lock;
        const int owner = header.mutex.__data.__owner;
        if (lockWord != 0 && owner > 0 && !threadRuns(owner))
            stuck.push_back({info.fileName(), owner});
    }
#endif
    return stuck;
}

std::vector<LockDirectory::User> LockDirectory::users() const
{
    std::vector<User> found;
#ifdef Q_OS_LINUX
    const QString prefix = m_path + u'/';
    const long long self = ::getpid();
    const QStringList pids = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : pids) {
        bool number = false;
        const long long pid = entry.toLongLong(&number);
        if (!number || pid == self)
            continue;
        const QString proc = u"/proc/"_s + entry;
        bool uses = false;
        const QStringList fds = QDir(proc + u"/fd"_s).entryList(QDir::System | QDir::NoDotAndDotDot);
        for (const QString &fd : fds) {
            if (procLink(proc + u"/fd/"_s + fd).startsWith(prefix)) {
                uses = true;
                break;
            }
        }
        if (!uses) {
            QFile maps(proc + u"/maps"_s);
            if (maps.open(QIODevice::ReadOnly))
                uses = QString::fromLocal8Bit(maps.readAll()).contains(prefix);
        }
        if (!uses)
            continue;
        QFile comm(proc + u"/comm"_s);
        QString name;
        if (comm.open(QIODevice::ReadOnly))
            name = QString::fromLocal8Bit(comm.readAll()).trimmed();
        found.push_back({pid, name});
    }
#endif
    return found;
}

QString LockDirectory::describe(const std::vector<User> &users)
{
    QStringList parts;
    for (const User &u : users)
        parts << (u.name.isEmpty() ? QString::number(u.pid) : u"%1 (%2)"_s.arg(u.pid).arg(u.name));
    return parts.join(u", "_s);
}

QString LockDirectory::defaultPath()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QDir(base).exists())
        base = QDir::tempPath();
#ifdef Q_OS_UNIX
    return QDir::cleanPath(base + u"/vireo-firebird-%1"_s.arg(::getuid()));
#else
    return QDir::cleanPath(base + u"/vireo-firebird"_s);
#endif
}

QString LockDirectory::recover()
{
    QString movedTo;
#ifdef Q_OS_UNIX
    const QByteArray dir = QFile::encodeName(m_path);
    // Only a real directory of this user's: never one planted under the name by someone else.
    const auto ours = [](const QByteArray &path) {
        struct stat st;
        return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
    };
    // The processes of this program check and replace the directory one at a time, so that
    // two starting together do not both replace it (the second would replace the fresh one).
    const QByteArray guardPath = dir + ".guarda";
    const int guard = ::open(guardPath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (guard < 0)
        return movedTo;
    struct stat gst;
    if (::fstat(guard, &gst) != 0 || gst.st_uid != ::getuid() || ::flock(guard, LOCK_EX) != 0) {
        ::close(guard);
        return movedTo;
    }
    const std::vector<StuckFile> stuck = ours(dir) ? stuckFiles() : std::vector<StuckFile>{};
    if (!stuck.empty()) {
        const QString aside = m_path + u".preso-%1-%2"_s.arg(QDateTime::currentDateTime().toString(u"yyyyMMddhhmmss"_s))
                                           .arg(::getpid());
        if (::rename(dir.constData(), QFile::encodeName(aside).constData()) == 0) {
            movedTo = aside;
            QStringList names;
            for (const StuckFile &f : stuck)
                names << u"%1 (tarefa %2)"_s.arg(f.name).arg(f.ownerThread);
            qWarning("%s", qUtf8Printable(u"O diretório de travas do Firebird %1 ficou preso por um programa que "
                                          u"terminou no meio do trabalho (%2); o programa usa um novo, e o antigo "
                                          u"fica em %3 até que nenhum processo o use."_s
                                              .arg(m_path, names.join(u", "_s), aside)));
        }
    }
    ::mkdir(dir.constData(), 0700);
    // Older moved-aside directories go once no process has a file of theirs open.
    const QFileInfo self(m_path);
    const QStringList old = QDir(self.path()).entryList({self.fileName() + u".preso-*"_s},
                                                         QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : old) {
        const QString path = self.path() + u'/' + name;
        if (path == movedTo || !ours(QFile::encodeName(path)) || !LockDirectory(path).users().empty())
            continue;
        QDir(path).removeRecursively();
    }
    ::flock(guard, LOCK_UN);
    ::close(guard);
#endif
    return movedTo;
}

} // namespace vireo::db

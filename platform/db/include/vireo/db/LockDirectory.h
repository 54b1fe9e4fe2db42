#pragma once

#include <QString>

#include <vector>

namespace vireo::db {

// The embedded engine's lock directory (FIREBIRD_LOCK): the shared-memory files through which
// the processes of one user coordinate. The engine's mutexes in those files are not robust: a
// process killed while it holds one leaves it locked for good. The engine starts a file afresh
// when no process has it open any more, but while another process still has it open, every
// attach that needs the file waits forever.
class LockDirectory
{
public:
    // A shared-memory file whose header mutex belongs to a thread that no longer exists.
    struct StuckFile
    {
        QString name;
        long long ownerThread = 0;
    };
    // A process other than this one with a file of the directory open or mapped.
    struct User
    {
        long long pid = 0;
        QString name;
    };

    explicit LockDirectory(QString path);

    const QString &path() const { return m_path; }

    std::vector<StuckFile> stuckFiles() const;
    std::vector<User> users() const;
    // "123 (VireoPref), 456 (vireo-cli)", or empty.
    static QString describe(const std::vector<User> &users);

    // The directory this program gives the user's embedded engine by default.
    static QString defaultPath();

    // For the default directory, before the process's first Firebird call: when a file is
    // stuck, moves the directory aside and makes a fresh one, so that this process and the
    // next ones work; processes still in the old one keep it. Moved-aside directories that
    // no process uses any more are removed. Returns the moved-aside path, or empty.
    QString recover();

private:
    QString m_path;
};

} // namespace vireo::db

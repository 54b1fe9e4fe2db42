#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

namespace qor::detail {

// A restored file, written under a temporary name beside its target and renamed over it once
// complete; dropped (the target untouched) when it is never committed.
class ReplacingFile
{
public:
    explicit ReplacingFile(const QString &target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    // False when the target is a directory or a file that may not be written, or when the
    // temporary file cannot be made.
    bool open();
    QFile &file() { return m_file; }
    // Sets the modification time (when valid) and puts the file in place of the target.
    bool commit(const QDateTime &modified) { return finish(modified) && place(); }
    // The two halves of commit, for files that take their names together (the volumes of
    // one archive): writes the file out and closes it (synced to the disk with sync), then
    // renames it over the target.
    bool finish(const QDateTime &modified, bool sync = false);
    bool place();
    // Why the last step failed, with the path.
    const QString &failure() const { return m_failure; }

private:
    QString m_target;
    QFile m_file;
    bool m_placed = false;
    QString m_failure;
};

} // namespace qor::detail

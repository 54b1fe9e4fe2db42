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
    bool commit(const QDateTime &modified);

private:
    QString m_target;
    QFile m_file;
    bool m_placed = false;
};

} // namespace qor::detail

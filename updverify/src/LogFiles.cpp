/*
 * Keeps the result files in one folder: clear empties the slate at the start of a run and write
 * then creates a file per finding. Failures are only logged, so the caller carries on.
 */
#include "LogFiles.h"

#include <QFile>
#include <QSaveFile>

namespace vireo::updverify {

LogFiles::LogFiles(const QString &folder) : m_folder(folder) {}

void LogFiles::clear() const
{
    for (const QString &name : {InterBase, Firebird, Blocked}) {
        QFile file(m_folder + name);
        if (file.exists() && !file.remove())
            qWarning("updverify: cannot remove %s: %s", qPrintable(file.fileName()), qPrintable(file.errorString()));
    }
}

void LogFiles::write(const QString &name, const QString &text) const
{
#ifdef Q_OS_WIN
    const QByteArray eol("\r\n");
#else
    const QByteArray eol("\n");
#endif
    // The content appears under its final name only at commit, so a reader doesn't meet a
    // half-written file.
    QSaveFile file(m_folder + name);
    const QByteArray bytes = text.toLocal8Bit() + eol;
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        qWarning("updverify: cannot write %s: %s", qPrintable(file.fileName()), qPrintable(file.errorString()));
}

} // namespace vireo::updverify

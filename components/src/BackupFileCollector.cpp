/*
 * Turns backup specifications into the list of files to store. Each line is split into a recursion
 * switch, a directory and a mask, and a single Collector then walks the directories for all lines.
 * Because its list and its set of seen paths last across lines, a file matched by two lines keeps
 * the place of its first match.
 */
#include "BackupFileCollector.h"

#include "BackupFileArchiveFlag.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace qor::detail {

namespace {

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

// A file mask as the command prompt reads it: "*" and "?" are the only wildcards, letters
// match in either case, and "*.*" takes names without an extension too.
QRegularExpression maskExpression(const QString &mask)
{
    if (mask == u"*.*" || mask.isEmpty())
        return QRegularExpression(u"^.*$"_s, QRegularExpression::DotMatchesEverythingOption);
    QString re = u"^"_s;
    for (QChar c : mask) {
        if (c == u'*')
            re += u".*"_s;
        else if (c == u'?')
            re += u'.';
        else
            re += QRegularExpression::escape(QString(c));
    }
    re += u'$';
    return QRegularExpression(re, QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

// Splits off the recursion switch. The command prompt's "/s" may stand anywhere after the
// path there; where "/" separates directories it counts only as the line's last word.
bool takeRecursionSwitch(QString &line)
{
#ifdef Q_OS_WIN
    const int at = line.indexOf(u"/s"_s, 0, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    line = line.left(at).trimmed();
    return true;
#else
    const QString t = line.trimmed();
    if (t.size() < 3 || !t.endsWith(u"/s"_s, Qt::CaseInsensitive) || !t[t.size() - 3].isSpace())
        return false;
    line = t.chopped(2).trimmed();
    return true;
#endif
}

class Collector
{
public:
    Collector(const QString &archiveName, bool incremental)
        : m_archive(archiveName.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(archiveName).absoluteFilePath())),
          m_incremental(incremental)
    {
    }

    void collect(const QString &dir, const QString &mask, bool recursive)
    {
        const QDir d(dir);
        if (recursive) {
            // Links to directories are not followed, so a link back to a parent cannot make the
            // recursion endless.
            const QFileInfoList subdirs = d.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                                                          QDir::Name | QDir::IgnoreCase);
            for (const QFileInfo &sub : subdirs)
                collect(sub.absoluteFilePath(), mask, true);
        }
        const QRegularExpression match = maskExpression(mask);
        const QFileInfoList files = d.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &f : files) {
            if (!match.match(f.fileName()).hasMatch())
                continue;
            const QString path = QDir::cleanPath(f.absoluteFilePath());
            if (!m_archive.isEmpty() && path.compare(m_archive, kPathCase) == 0)
                continue;
            // Folded to lower case where the file system ignores case, so that two spellings of
            // one path count as one file.
            const QString key = kPathCase == Qt::CaseSensitive ? path : path.toLower();
            if (m_seen.contains(key))
                continue;
            // The one test here that goes back to the file system, so it comes after the cheaper
            // ones.
            if (m_incremental && !hasArchiveFlag(path))
                continue;
            m_seen.insert(key);
            m_files.append({path, QDir::toNativeSeparators(path).toLower()});
        }
    }

    QList<CollectedFile> m_files;

private:
    QString m_archive;
    bool m_incremental;
    QSet<QString> m_seen;
};

} // namespace

QList<CollectedFile> collectFiles(const QStringList &specs, const QString &archiveName, bool incremental)
{
    Collector c(archiveName, incremental);
    for (const QString &line : specs) {
        QString spec = line.trimmed();
        const bool recursive = takeRecursionSwitch(spec);
        if (spec.isEmpty())
            continue;
        spec = QDir::fromNativeSeparators(spec);
        const int slash = spec.lastIndexOf(u'/');
        QString dir = slash < 0 ? u"."_s : spec.left(slash);
        if (dir.isEmpty() || dir.endsWith(u':'))
            dir += u'/'; // the root, not the current directory of a drive
        c.collect(dir, spec.mid(slash + 1), recursive);
    }
    return c.m_files;
}

} // namespace qor::detail

/*
 * Locates the server's configuration file and rewrites a single setting in it. On Windows the
 * search walks down the registry, elsewhere it tries a list of folders; both give an empty string
 * when no such file exists. The edit itself is a pure function from old text to new text, and the
 * method that touches the disk writes only when that function returns a value. Replacement goes
 * through a temporary file, so a failure before the commit leaves the old file as it was.
 */
#include "FirebirdConfig.h"

#include "vireo/domain/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace vireo::updverify {

namespace {

const QString kConf = u"firebird.conf"_s;

} // namespace

QStringList FirebirdConfig::standardDirectories()
{
    return {u"/etc/firebird/3.0/"_s, u"/usr/lib/x86_64-linux-gnu/firebird/3.0/"_s,
            u"/opt/firebird/"_s};
}

QString FirebirdConfig::find(const QString &firebirdVariable, const QStringList &directories)
{
    QStringList candidates;
    if (!firebirdVariable.trimmed().isEmpty())
        candidates.append(firebirdVariable.trimmed());
    // The variable's folder comes first, so it wins over the standard ones when both hold the
    // file.
    candidates += directories;
    for (const QString &dir : candidates) {
        const QString file = VireoLib::BarDir(dir) + kConf;
        if (QFileInfo(file).isFile())
            return file;
    }
    return QString();
}

#ifdef Q_OS_WIN
QString FirebirdConfig::findInRegistry()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return QString();
    QString path = u"SOFTWARE"_s;
    // Each round scans the subkeys of the current key, takes the first one that matches and
    // descends into it, for example SOFTWARE, Firebird Project, Firebird Server, Instances. The
    // walk ends at the first key without a matching subkey and doesn't go back to try a sibling.
    for (;;) {
        QString next;
        for (DWORD index = 0;; ++index) {
            wchar_t name[256];
            // The call overwrites length with the name's real length, so it must be reset to the
            // buffer's size for every index.
            DWORD length = DWORD(std::size(name));
            if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            const QString sub = QString::fromWCharArray(name, int(length));
            const QString upper = sub.toUpper();
            if (sub == u"Wow6432Node"_s || upper.contains(u"FIREBIRD"_s)
                || upper.contains(u"INSTANCES"_s)) {
                next = sub;
                break;
            }
        }
        if (next.isEmpty())
            break;
        HKEY child = nullptr;
        // The child is opened before the parent is closed. If that fails, key is still a valid
        // handle and the single close after the loop releases it.
        if (RegOpenKeyExW(key, reinterpret_cast<LPCWSTR>(next.utf16()), 0, KEY_READ, &child) != ERROR_SUCCESS)
            break;
        RegCloseKey(key);
        key = child;
        path += u'\\' + next;
    }

    QString folder;
    if (path.toUpper().contains(u"INSTANCES"_s)) {
        wchar_t value[1024];
        // Size is in bytes and holds back one wchar_t: 2048 - 2 = 2046 bytes can be filled. A
        // longer value makes the query fail and folder stays empty.
        DWORD size = sizeof(value) - sizeof(wchar_t);
        DWORD type = 0;
        if (RegQueryValueExW(key, L"DefaultInstance", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) == ERROR_SUCCESS
            && (type == REG_SZ || type == REG_EXPAND_SZ)) {
            QString text = QString::fromWCharArray(value, int(size / sizeof(wchar_t)));
            // Registry strings usually count their terminating null in the size; left in, it would
            // end up in the middle of the file path.
            while (text.endsWith(QChar(0)))
                text.chop(1);
            folder = text;
        }
    }
    RegCloseKey(key);
    if (folder.isEmpty())
        return QString();
    const QString file = VireoLib::BarDir(folder) + kConf;
    return QFileInfo(file).isFile() ? file : QString();
}
#endif

QString FirebirdConfig::findInstalled()
{
#ifdef Q_OS_WIN
    return findInRegistry();
#else
    return find(qEnvironmentVariable("FIREBIRD"), standardDirectories());
#endif
}

std::optional<QByteArray> FirebirdConfig::withFullExternalFileAccess(const QByteArray &text)
{
    static const QByteArray setting = QByteArrayLiteral("ExternalFileAccess =").toUpper();
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        // The line's content stops before a "\r", so "\r\n" stays in the part copied after it.
        qsizetype contentEnd = end;
        if (contentEnd > start && text.at(contentEnd - 1) == '\r')
            --contentEnd;
        const QByteArray line = text.mid(start, contentEnd - start);
        const QByteArray upper = line.toUpper();
        // Matches in upper case and with exactly one blank before the equals sign. A line starting
        // with "#" qualifies even if it says Full, because it has no effect while commented out.
        if (upper.contains(setting) && (line.startsWith('#') || !upper.contains("FULL"))) {
            // With "A=1\r\n#ExternalFileAccess = None\r\n", start is 5 and contentEnd 31: the
            // first 5 bytes are kept, the new line goes in, and the copy resumes at the "\r".
            QByteArray out = text.left(start);
            out += "ExternalFileAccess = Full";
            out += text.mid(contentEnd);
            return out;
        }
        start = end + 1;
    }
    return std::nullopt;
}

bool FirebirdConfig::enableFullExternalFileAccess(const QString &confFile)
{
    // Write through a symbolic link (Debian links the engine's copy to /etc).
    QFileInfo info(confFile);
    const QString target = info.isSymLink() ? info.canonicalFilePath() : confFile;
    QFile in(target);
    if (!in.open(QIODevice::ReadOnly)) {
        qWarning("updverify: cannot read %s: %s", qPrintable(target), qPrintable(in.errorString()));
        return false;
    }
    const QByteArray text = in.readAll();
    in.close();
    const std::optional<QByteArray> changed = withFullExternalFileAccess(text);
    if (!changed)
        return false;

    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        qWarning("updverify: cannot write %s: %s", qPrintable(target), qPrintable(out.errorString()));
        return false;
    }
#ifndef Q_OS_WIN
    // The server reads its configuration as its own user: the new file keeps the old one's
    // owner, group and mode.
    struct stat st;
    if (::stat(QFile::encodeName(target).constData(), &st) == 0) {
        // An ordinary user normally can't give a file away, so failure is only worth a warning
        // when running as root.
        if (::fchown(out.handle(), st.st_uid, st.st_gid) != 0 && ::geteuid() == 0)
            qWarning("updverify: cannot keep the owner of %s", qPrintable(target));
        // The mode comes after the owner, since changing the owner can clear the set-user-ID and
        // set-group-ID bits. The mask drops the file type bits from st_mode.
        if (::fchmod(out.handle(), st.st_mode & 07777) != 0)
            qWarning("updverify: cannot keep the permissions of %s", qPrintable(target));
    }
#endif
    // The old file is replaced only by commit; returning before it discards the temporary file.
    if (out.write(*changed) != changed->size() || !out.commit()) {
        qWarning("updverify: cannot write %s: %s", qPrintable(target), qPrintable(out.errorString()));
        return false;
    }
    return true;
}

} // namespace vireo::updverify

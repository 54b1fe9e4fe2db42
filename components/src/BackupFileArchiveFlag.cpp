/*
 * Tells whether a file has changed since it was last marked as stored, and sets that mark. On
 * Windows both functions work on the system's attribute bit. Elsewhere clearing saves the text
 * made by stateOf and the query rebuilds and compares it, so changing that text's format makes
 * older marks count as changed.
 */
#include "BackupFileArchiveFlag.h"

#include <QByteArray>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/xattr.h>
#endif

namespace qor::detail {

#ifdef Q_OS_WIN

bool hasArchiveFlag(const QString &path)
{
    const DWORD a = GetFileAttributesW(reinterpret_cast<LPCWSTR>(path.utf16()));
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_ARCHIVE);
}

bool clearArchiveFlag(const QString &path)
{
    const auto name = reinterpret_cast<LPCWSTR>(path.utf16());
    const DWORD a = GetFileAttributesW(name);
    if (a == INVALID_FILE_ATTRIBUTES)
        return false;
    // SetFileAttributesW replaces the whole set, so the other bits are passed back as read.
    return SetFileAttributesW(name, a & ~DWORD(FILE_ATTRIBUTE_ARCHIVE)) != 0;
}

#else

namespace {

constexpr char kAttribute[] = "user.qor.archived";

// The state that clearing records: modification time in nanoseconds and size.
QByteArray stateOf(const QByteArray &name)
{
    struct stat st{};
    if (::stat(name.constData(), &st) != 0)
        return {};
    const qint64 ns = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return QByteArray::number(ns) + ' ' + QByteArray::number(qint64(st.st_size));
}

} // namespace

bool hasArchiveFlag(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray state = stateOf(name);
    if (state.isEmpty())
        return false;
    char stored[64];
    const ssize_t n = ::getxattr(name.constData(), kAttribute, stored, sizeof stored);
    // A missing attribute counts as flagged. The stored bytes carry no terminator, hence the
    // explicit length; two 64-bit numbers and a space fit easily in 64 bytes.
    return n <= 0 || QByteArray(stored, int(n)) != state;
}

bool clearArchiveFlag(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray state = stateOf(name);
    if (state.isEmpty())
        return false;
    return ::setxattr(name.constData(), kAttribute, state.constData(), size_t(state.size()), 0) == 0;
}

#endif

} // namespace qor::detail

/*
 * Collects the names of running programs and searches such a list for one program. The snapshot
 * may hold two entries for one process, a full path and a short name, and the search copes with
 * both by comparing each entry with and without its folder.
 */
#include "ProcessList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#include <tlhelp32.h>
#endif

using namespace Qt::StringLiterals;

namespace vireo::updverify {

namespace {

QString withoutFolder(const QString &name)
{
    // Without a separator both searches give -1, so mid(0) returns the whole name.
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    return name.mid(cut + 1);
}

} // namespace

QStringList ProcessList::snapshot()
{
    QStringList names;
#ifdef Q_OS_WIN
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE)
        return names;
    PROCESSENTRY32W entry;
    // Process32FirstW fails unless dwSize is set beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snap, &entry); more; more = Process32NextW(snap, &entry))
        names.append(QString::fromWCharArray(entry.szExeFile));
    CloseHandle(snap);
#else
    const QStringList pids = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        // Only the numeric folders of /proc are processes; others, such as "sys", are skipped.
        bool numeric = false;
        pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString base = u"/proc/"_s + pid;
        // The executable's path needs the right to look into the process; the command name
        // does not (and is what a Windows program under Wine shows).
        QString exe = QFileInfo(base + u"/exe"_s).symLinkTarget();
        // Linux adds this 10-character suffix when the program file was removed or replaced while
        // running, and with it the name would not match.
        if (exe.endsWith(u" (deleted)"_s))
            exe.chop(10);
        if (!exe.isEmpty())
            names.append(exe);
        QFile comm(base + u"/comm"_s);
        if (comm.open(QIODevice::ReadOnly)) {
            const QString command = QString::fromLocal8Bit(comm.readAll()).trimmed();
            if (!command.isEmpty())
                names.append(command);
        }
    }
#endif
    return names;
}

bool ProcessList::contains(const QStringList &names, const QString &wanted)
{
    const QString target = wanted.toUpper();
    // For "FBGUARD.EXE" the bare form is "FBGUARD", so "/usr/sbin/fbguard" matches once its folder
    // is cut off.
    QString bare = target;
#ifndef Q_OS_WIN
    if (bare.endsWith(u".EXE"_s))
        bare.chop(4);
#endif
    for (const QString &name : names) {
        for (const QString &form : {name.toUpper(), withoutFolder(name).toUpper()}) {
            if (form == target || form == bare)
                return true;
        }
    }
    return false;
}

} // namespace vireo::updverify

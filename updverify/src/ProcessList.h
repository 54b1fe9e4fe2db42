#pragma once

#include <QString>
#include <QStringList>

namespace vireo::updverify {

// The running processes, by the names the platform gives their programs.
class ProcessList
{
public:
    // A snapshot: on Windows each process's executable file name; on Linux, from /proc, the
    // path of each process's executable (where it may be read) and its command name.
    static QStringList snapshot();

    // Whether a name of the list is wanted ("FBGUARD.EXE"), compared in upper case both as
    // given and without its folder; on POSIX also without the ".EXE" that only Windows
    // programs carry.
    static bool contains(const QStringList &names, const QString &wanted);
};

} // namespace vireo::updverify

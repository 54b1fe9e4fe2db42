#pragma once

#include <QString>

// General helpers of the library: the program's folder, the transmitter's folder, starting
// a program and waiting for it, the printer check, local database paths and the password
// scrambler. Folders are given with the platform's separator and end with it.
namespace vireo::domain::VireoLib {

// The folder of the running program's file.
QString AppPath();
// The folder of the program as its command line names it (its first item).
QString GetExeDir();
// The path with a final separator; an empty path stays empty.
QString BarDir(const QString &path);
// The folder of "VireoNet.exe": [NET] PATH of "Vireo.INI" (default AppPath + "VireoNet"),
// else the folder the user picks; a picked folder is written back. Raises
// vireo::os::IniError when "Vireo.INI" cannot be read or written.
QString VireoNetPath();
// Starts the command line (program and arguments split as a shell would) and waits for it
// to end, with the wait cursor; a program that cannot be started is skipped silently.
void ExecutaEAguarda(const QString &commandLine);
// True when the current printer exists and can be queried.
bool Impressora_Online();
// True for a local database path: a drive letter and a colon, or (on POSIX) an absolute
// path without a colon.
bool ELocal(const QString &path);
// Scrambles text with the key's first character and length (key not empty); applying it
// twice with the same key gives the text back.
QString Cript(const QString &key, const QString &text);

} // namespace vireo::domain::VireoLib

// The library's helpers under the unit's own name.
namespace VireoLib = vireo::domain::VireoLib;

#pragma once

#include <QString>

#include <functional>
#include <optional>

// General helpers of the library: the program's folder, the transmitter's folder, starting
// a program and waiting for it, local database paths and the password scrambler. Folders are
// given with the platform's separator and end with it. No windows here: where a person must
// be asked, the caller passes the asking in (the widget part, VireoLib50, has the dialogs).
namespace vireo::domain::VireoLib {

// A file to be chosen by the user: the dialog's title, its filter as Qt writes it
// ("Name (pattern)") and the folder it starts in.
struct OpenFileRequest
{
    QString title;
    QString filter;
    QString directory;
};

// Asks the user for a file: the chosen file, or nothing when cancelled.
using FileChooser = std::function<std::optional<QString>(const OpenFileRequest &)>;

// The folder of the running program's file.
QString AppPath();
// The folder of the program as its command line names it (its first item).
QString GetExeDir();
// The path with a final separator; an empty path stays empty.
QString BarDir(const QString &path);
// The folder of "VireoNet.exe": [NET] PATH of "Vireo.INI" (default AppPath + "VireoNet").
// When the program is not there, choose (if given) asks the user for it and the folder of a
// picked file is written back; without choose, or cancelled, the folder of the settings is
// returned and the caller finds no program in it. Raises vireo::os::IniError when
// "Vireo.INI" cannot be read or written. (VireoLib50: EscolheArquivo asks with the file dialog.)
QString VireoNetPath(const FileChooser &choose = {});
// Starts the command line (program and arguments split as a shell would) and waits for it
// to end; a program that cannot be started is skipped silently. While it waits, the wait
// indicator (the wait cursor of a program with windows) is on.
void ExecutaEAguarda(const QString &commandLine);
// Shows that the program waits (true) and that it no longer does (false), for the whole
// process; returns the indicator it replaces. An empty function shows nothing.
using WaitIndicator = std::function<void(bool waiting)>;
WaitIndicator setWaitIndicator(WaitIndicator indicator);
// True for a local database path: a drive letter and a colon, or (on POSIX) an absolute
// path without a colon.
bool ELocal(const QString &path);
// Scrambles text with the key's first character and length (key not empty); applying it
// twice with the same key gives the text back.
QString Cript(const QString &key, const QString &text);

} // namespace vireo::domain::VireoLib

// The library's helpers under the unit's own name.
namespace VireoLib = vireo::domain::VireoLib;

/*
 * Finds the program's folders, locates and runs other programs, and holds a few path and text
 * helpers. Folders are returned with a closing separator, so callers append a file name directly.
 * The folder override and the wait indicator are shared by the whole process: the first replaces
 * the answer of both AppPath and GetExeDir, the second is switched on while ExecutaEAguarda waits.
 */
#include "vireo/domain/Paths.h"

#include "vireo/domain/AppPathOverride.h"
#include "vireo/os/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <stdexcept>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#include <shellapi.h>
#endif

using namespace Qt::StringLiterals;

namespace vireo::domain::VireoLib {

namespace {

QString &appPathOverride()
{
    static QString folder;
    return folder;
}

WaitIndicator &waitIndicator()
{
    static WaitIndicator indicator;
    return indicator;
}

// Keeps the wait indicator on for its lifetime.
class WaitScope
{
public:
    WaitScope()
    {
        if (waitIndicator())
            waitIndicator()(true);
    }
    ~WaitScope()
    {
        if (waitIndicator())
            waitIndicator()(false);
    }
    // A copy would switch the indicator off a second time when it is destroyed.
    WaitScope(const WaitScope &) = delete;
    WaitScope &operator=(const WaitScope &) = delete;
};

// Qt knows the program's path once the application object exists; before that, the system is asked
// directly.
QString runningProgram()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
#ifdef Q_OS_WIN
    wchar_t buffer[32768];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, DWORD(std::size(buffer)));
    return QString::fromWCharArray(buffer, int(n));
#else
    return QFileInfo(u"/proc/self/exe"_s).symLinkTarget();
#endif
}

QString firstCommandLineItem()
{
    if (QCoreApplication::instance())
        return QCoreApplication::arguments().value(0);
#ifdef Q_OS_WIN
    int argc = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    QString first = argv && argc > 0 ? QString::fromWCharArray(argv[0]) : QString();
    // CommandLineToArgvW allocates the array, and the caller has to release it with LocalFree.
    LocalFree(argv);
    return first;
#else
    QFile cmdline(u"/proc/self/cmdline"_s);
    if (!cmdline.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray all = cmdline.readAll();
    // The arguments in this file are separated by zero bytes, so the text up to the first one is
    // the program as it was started.
    return QFile::decodeName(all.left(all.indexOf('\0')));
#endif
}

bool endsWithSeparator(const QString &path)
{
#ifdef Q_OS_WIN
    return path.endsWith(u'\\') || path.endsWith(u'/');
#else
    return path.endsWith(u'/');
#endif
}

QString folderOf(const QString &file)
{
    return BarDir(QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
}

} // namespace

// An empty folder removes the override. A given one is stored with native separators and a closing
// one, like the computed folders.
void setAppPathOverride(const QString &folder)
{
    appPathOverride() = folder.isEmpty() ? QString() : BarDir(QDir::toNativeSeparators(folder));
}

// Returns the previous indicator, so a caller can put it back afterwards.
WaitIndicator setWaitIndicator(WaitIndicator indicator) { return std::exchange(waitIndicator(), std::move(indicator)); }

QString AppPath()
{
    if (!appPathOverride().isEmpty())
        return appPathOverride();
    return folderOf(runningProgram());
}

// Starts from the name on the command line, where AppPath uses the path of the running program,
// and falls back to AppPath when that name leads nowhere.
QString GetExeDir()
{
    if (!appPathOverride().isEmpty())
        return appPathOverride();
    QString program = firstCommandLineItem();
    // A bare name was found through PATH, not in the current folder.
    if (!program.isEmpty() && !program.contains(u'/') && !program.contains(QDir::separator()))
        program = QStandardPaths::findExecutable(program);
    return program.isEmpty() ? AppPath() : folderOf(program);
}

// An empty path stays empty: adding a separator would turn it into the root folder.
QString BarDir(const QString &path)
{
    if (path.isEmpty() || endsWithSeparator(path))
        return path;
    return path + QDir::separator();
}

// Tries the folder from the INI file, or the VireoNet folder beside the program, and asks the user
// if the program is not there. The result can be a folder without the program, when there is no
// chooser or no usable choice.
QString VireoNetPath(const FileChooser &choose)
{
    const QString app = AppPath();
    const vireo::os::IniFile ini(app + u"Vireo.INI"_s);
    QString folder = ini.readString(u"NET"_s, u"PATH"_s);
    // An empty value would look for the program in whatever folder is current.
    folder = folder.isEmpty() ? app + u"VireoNet"_s + QDir::separator() : BarDir(folder);
    if (QFileInfo::exists(folder + u"VireoNet.exe"_s))
        return folder;

    if (!choose)
        return folder;
    const std::optional<QString> chosen = choose({u"Informe o caminho para o VireoNet.exe"_s,
                                                  u"VireoNet (VireoNet.exe)"_s, app});
    if (!chosen || chosen->isEmpty() || !QFileInfo(*chosen).isFile())
        return folder;
    const QString picked = folderOf(*chosen);
    // Remembers the choice, so the next call finds the program without asking.
    ini.writeString(u"NET"_s, u"PATH"_s, picked);
    return picked;
}

void ExecutaEAguarda(const QString &commandLine)
{
    QStringList args = QProcess::splitCommand(commandLine);
    if (args.isEmpty())
        return;
    const QString program = args.takeFirst();

    // Declared after the check for an empty command, and switched off again however the function
    // is left.
    const WaitScope waiting;
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    // The started program gets no handles of ours.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    // Both waits have no time limit. If the program cannot be started, the function returns
    // without waiting for an end.
    if (process.waitForStarted(-1))
        process.waitForFinished(-1);
}

// A colon in second place marks a drive letter, as in "C:\dados". In "servidor:/dados" the colon
// comes later, so the path is remote. Outside Windows, a path starting with a slash and without a
// colon is local too.
bool ELocal(const QString &path)
{
    const qsizetype colon = path.indexOf(u':');
    if (colon == 1)
        return true;
#ifdef Q_OS_WIN
    return false;
#else
    return colon < 0 && path.startsWith(u'/');
#endif
}

// Combines each character with one number by exclusive or, so applying it twice with the same key
// gives the text back. The number comes from the key's first character and length: for "A12" it is
// 65 - 3 = 62, and "B" (66) becomes "|" (124).
QString Cript(const QString &key, const QString &text)
{
    if (key.isEmpty())
        throw std::invalid_argument("Cript: a chave não pode ser vazia");
    // The remainder of a negative number is negative in C++, so 256 is added and the remainder
    // taken again: -2 becomes 254.
    const int m = ((int(key.at(0).unicode()) - int(key.size())) % 256 + 256) % 256;
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(char16_t(text.at(i).unicode() ^ m));
    return out;
}

} // namespace vireo::domain::VireoLib

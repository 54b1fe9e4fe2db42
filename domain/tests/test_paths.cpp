/*
 * Tests the helpers for folders, local and server paths, text scrambling, printers, running a
 * program and finding VireoNet.exe. Program folder, file dialog, printer status and wait indicator
 * are replaced through process-wide setters, so each replacement is cleared after use or it would
 * reach later tests. The lookup of VireoNet.exe starts from the folder in Vireo.INI or a default
 * one, asks the chooser if the program is not there, and stores the folder of a chosen file that
 * exists.
 */
#include "vireo/domain/AppPathOverride.h"
#include "vireo/domain/FileDialogHook.h"
#include "vireo/domain/Paths.h"
#include "vireo/domain/PrinterStatus.h"
#include "vireo/domain/WidgetHandlers.h"
#include "vireo/os/IniError.h"
#include "vireo/os/IniFile.h"
#include "vireo/test/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

using vireo::test::TempDir;

namespace {

const QString sep = QDir::separator();

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Creates the missing parent folders and an empty file. A failed ASSERT leaves only this helper;
// the calling test goes on, marked as failed.
void touch(const QString &file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(Paths, ProgramFolderEndsWithTheSeparator)
{
    // applicationDirPath gives no separator at its end, so one is added. This holds only while no
    // folder override is set.
    const QString expected = native(QCoreApplication::applicationDirPath()) + sep;
    EXPECT_EQ(VireoLib::AppPath(), expected);
    EXPECT_EQ(VireoLib::GetExeDir(), expected);
}

TEST(Paths, BarDir)
{
    // An empty path stays empty; with a separator added it would mean the root folder.
    EXPECT_EQ(VireoLib::BarDir(QString()), QString());
    EXPECT_EQ(VireoLib::BarDir(native(u"/opt/vireo"_s)), native(u"/opt/vireo/"_s));
    EXPECT_EQ(VireoLib::BarDir(native(u"/opt/vireo/"_s)), native(u"/opt/vireo/"_s));
}

TEST(Paths, ELocal)
{
    // A path is local when its first colon is the second character, as in "c:". Outside Windows a
    // leading slash also makes it local, unless a colon follows as in "/srv:dados".
    struct Case { const char16_t *path; bool local; };
    const Case cases[] = {
        {u"C:\\Vireo\\Data\\Vireo.gdb", true},
        {u"c:", true},
        {u"\\\\servidor\\Vireo\\Data\\Vireo.gdb", false},
        {u"srv:C:\\Vireo.gdb", false},       // first colon at the fourth position
        {u"ab:c", false},                    // first colon at the third position
        {u"servidor/3050:/dados/vireo.fdb", false},
        {u"Data\\Vireo.gdb", false},
        {u"", false},
#ifndef Q_OS_WIN
        {u"/var/lib/vireo/Vireo.fdb", true},
        {u"/srv:dados", false},
        {u"dados/Vireo.fdb", false},
#endif
    };
    for (const Case &c : cases)
        EXPECT_EQ(VireoLib::ELocal(QString::fromUtf16(c.path)), c.local) << QString::fromUtf16(c.path).toStdString();
}

// Each character is XORed with one value m, the key's first character minus the key's length. With
// m = 0x51, 'a' (0x61) gives 0x30, which is '0', and 'b' and 'c' give '3' and '2'.
TEST(Paths, CriptScramblesWithTheKeysFirstCharacterAndLength)
{
    // m = 'Z' (90) - 9 = 81 = 0x51.
    EXPECT_EQ(VireoLib::Cript(u"ZENTA_APP"_s, u"abc"_s), u"032"_s);
    // 'Q' is 0x51, the same as m, so the result is a zero character. A scrambled text can
    // therefore hold zeros and must not be handled as a zero-terminated string.
    EXPECT_EQ(VireoLib::Cript(u"ZENTA_APP"_s, u"Q"_s), QString(QChar(0)));
    EXPECT_EQ(VireoLib::Cript(u"ZENTA_APP"_s, QString()), QString());
    // A first character below the length wraps modulo 256: 1 - 4 = -3 -> 0xFD.
    EXPECT_EQ(VireoLib::Cript(QString(QChar(1)) + u"abc"_s, u"\x02"_s), QString(QChar(0xFF)));

    const QString text = u"Senha-Çé 123"_s;
    // XOR undoes itself, so a second pass with the same key restores the text. These keys give m =
    // 92, 70 and 119; with m = 0 the text would stay as it was.
    for (const QString &key : {u"admin"_s, u"JOSE"_s, u"x"_s}) {
        const QString scrambled = VireoLib::Cript(key, text);
        EXPECT_EQ(scrambled.size(), text.size());
        EXPECT_NE(scrambled, text);
        EXPECT_EQ(VireoLib::Cript(key, scrambled), text) << key.toStdString();
    }
    // Only the first character and the length count: "admin" and "axxxx" both give 97 - 5 = 92,
    // while "admins" gives 91.
    EXPECT_EQ(VireoLib::Cript(u"admin"_s, text), VireoLib::Cript(u"axxxx"_s, text));
    EXPECT_NE(VireoLib::Cript(u"admin"_s, text), VireoLib::Cript(u"admins"_s, text));
    // An empty key has no first character to take m from, so it raises.
    EXPECT_THROW(VireoLib::Cript(QString(), text), std::invalid_argument);
}

namespace {

// Stands in for the system's printers: names in ready can be queried, others cannot, and the last
// name asked for is kept for the test.
class FakePrinters : public VireoLib::PrinterStatus
{
public:
    QString currentPrinter() const override { return entry; }
    bool canQuery(const QString &name) const override
    {
        asked = name;
        return ready.contains(name);
    }

    QString entry;
    QStringList ready;
    // Mutable because canQuery is const. It stays empty if canQuery is not called or is given an
    // empty name.
    mutable QString asked;
};

} // namespace

TEST(Paths, ImpressoraOnlineAsksForTheNameAfterOnOrEm)
{
    // The name is what follows " on " or " em "; an entry with neither, such as "PDF", is used
    // whole.
    struct Case { const char16_t *entry; const char16_t *asked; bool online; };
    const Case cases[] = {
        {u"HP LaserJet on LPT1:", u"LPT1:", true},
        {u"Epson em \\\\servidor\\fila", u"\\\\servidor\\fila", true},
        {u"PDF", u"PDF", true},
        {u"Parada", u"Parada", false},        // exists but is in error, or cannot be opened
        {u"", u"", false},                    // no current printer
        {u"Laser on ", u"", false},           // empty name
    };
    FakePrinters printers;
    printers.ready = {u"LPT1:"_s, u"\\\\servidor\\fila"_s, u"PDF"_s};
    VireoLib::setPrinterStatus(&printers);
    for (const Case &c : cases) {
        printers.entry = QString::fromUtf16(c.entry);
        // Without this, a case that asks for no printer would still show the name from the case
        // before.
        printers.asked.clear();
        EXPECT_EQ(VireoLib::Impressora_Online(), c.online) << printers.entry.toStdString();
        EXPECT_EQ(printers.asked, QString::fromUtf16(c.asked)) << printers.entry.toStdString();
    }
    // The library holds a pointer to the local fake, so it must be taken back before the fake is
    // destroyed. The loop uses EXPECT and not ASSERT, so a failed case still reaches this line.
    VireoLib::setPrinterStatus(nullptr);
}

TEST(Paths, ExecutaEAguardaWaitsForTheProgramToEnd)
{
    TempDir dir;
    const QString marker = dir.file(u"feito dentro.txt"_s);
    // The argument with blanks and quotes must reach the program as one item.
    VireoLib::ExecutaEAguarda(u"/bin/sh -c \"sleep 0.3; echo ok > '%1'\""_s.arg(marker));
    // The file is written only after the 0.3 second sleep, so it is missing here if the call
    // returned without waiting.
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Paths, ExecutaEAguardaShowsTheWaitCursorWhileItWaits)
{
    vireo::domain::installWidgetHandlers();
    // The cursor as the program sees it when the wait indicator has been switched.
    VireoLib::WaitIndicator cursor = VireoLib::setWaitIndicator({});
    QList<bool> waitCursor;
    // cursor is the installed indicator, returned when it was replaced by an empty one. The
    // wrapper runs it first and looks at the cursor afterwards, so the list shows the effect of
    // each switch: on before the wait, off after it.
    VireoLib::setWaitIndicator([&](bool waiting) {
        cursor(waiting);
        // overrideCursor is null when no cursor is set, so it is tested before its shape is read.
        waitCursor << (QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor);
    });
    VireoLib::ExecutaEAguarda(u"/bin/sh -c true"_s);
    // The lambda refers to local variables and must be removed before they go out of scope.
    VireoLib::setWaitIndicator({});
    EXPECT_EQ(waitCursor, (QList<bool>{true, false}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Paths, ExecutaEAguardaSkipsAProgramThatCannotStart)
{
    // Neither a missing program nor an empty command raises, and no wait cursor is left behind.
    VireoLib::ExecutaEAguarda(u"/nao/existe/VireoNet.exe arquivo.txt"_s);
    VireoLib::ExecutaEAguarda(QString());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

namespace {

// A program folder of its own, and the user's choice answered from a script.
class VireoNetPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = native(dir.path()) + sep;
        VireoLib::setAppPathOverride(dir.path());
    }
    // The hook may hold the chooser, which points to this fixture, so it is cleared before the
    // fixture goes. The empty override brings back the real program folder.
    void TearDown() override
    {
        VireoLib::setOpenFileHook({});
        VireoLib::setAppPathOverride(QString());
    }
    QString ini() const { return app + u"Vireo.INI"_s; }
    QString path() { return VireoLib::VireoNetPath(chooser); }

    TempDir dir;
    QString app;
    QList<VireoLib::OpenFileRequest> requests;
    // No value means that the user cancelled the dialog.
    std::optional<QString> answer;
    // Records each request before answering, so the tests can tell whether, how often and with
    // what texts the user was asked.
    VireoLib::FileChooser chooser = [this](const VireoLib::OpenFileRequest &r) {
        requests.append(r);
        return answer;
    };
};

} // namespace

TEST_F(VireoNetPathTest, FolderOfTheSettingsWhenTheProgramIsThere)
{
    const QString folder = app + u"Transmissor"_s + sep;
    touch(folder + u"VireoNet.exe"_s);
    vireo::os::IniFile(ini()).writeString(u"NET"_s, u"PATH"_s, folder);
    EXPECT_EQ(VireoLib::AppPath(), app);
    EXPECT_EQ(path(), folder);
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(VireoNetPathTest, DefaultFolderBesideTheProgram)
{
    const QString folder = app + u"VireoNet"_s + sep;
    touch(folder + u"VireoNet.exe"_s);
    EXPECT_EQ(path(), folder);
    EXPECT_TRUE(requests.isEmpty());
    // Finding the program in the default folder writes no settings.
    EXPECT_FALSE(QFile::exists(ini()));
}

TEST_F(VireoNetPathTest, MissingProgramAsksTheUserAndCancellingKeepsTheDefault)
{
    EXPECT_EQ(path(), app + u"VireoNet"_s + sep);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].title, u"Informe o caminho para o VireoNet.exe"_s);
    EXPECT_EQ(requests[0].filter, u"VireoNet (VireoNet.exe)"_s);
    EXPECT_EQ(requests[0].directory, app);
    EXPECT_FALSE(QFile::exists(ini()));
}

TEST_F(VireoNetPathTest, ChosenProgramsFolderIsKeptInTheSettings)
{
    {
        vireo::os::IniFile settings(ini());
        settings.writeString(u"SERVER"_s, u"PATH"_s, u"C:\\Vireo\\Vireo.gdb"_s);
        // This folder does not exist, so the stored path fails and the user is asked.
        settings.writeString(u"NET"_s, u"PATH"_s, app + u"errado"_s);
    }
    const QString folder = app + u"outro lugar"_s + sep;
    touch(folder + u"VireoNet.exe"_s);
    answer = folder + u"VireoNet.exe"_s;

    EXPECT_EQ(path(), folder);
    vireo::os::IniFile settings(ini());
    EXPECT_EQ(settings.readString(u"NET"_s, u"PATH"_s), folder);
    EXPECT_EQ(settings.readString(u"SERVER"_s, u"PATH"_s), u"C:\\Vireo\\Vireo.gdb"_s);
    // Found without asking the next time.
    EXPECT_EQ(path(), folder);
    // Still one request: the second lookup found the folder that the first had stored.
    EXPECT_EQ(requests.size(), 1);
}

TEST_F(VireoNetPathTest, ChosenFileThatDoesNotExistChangesNothing)
{
    vireo::os::IniFile(ini()).writeString(u"NET"_s, u"PATH"_s, app + u"Net"_s + sep);
    // This file is never created, so the answer is dropped and both the result and the settings
    // keep the old folder.
    answer = app + u"sumiu"_s + sep + u"VireoNet.exe"_s;
    EXPECT_EQ(path(), app + u"Net"_s + sep);
    EXPECT_EQ(vireo::os::IniFile(ini()).readString(u"NET"_s, u"PATH"_s), app + u"Net"_s + sep);
}

TEST_F(VireoNetPathTest, UnreadableSettingsRaise)
{
    // A folder with the settings file's name cannot be read as a file. The error reaches the
    // caller instead of being taken for missing settings.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"Vireo.INI"_s));
    EXPECT_THROW(path(), vireo::os::IniError);
}

TEST_F(VireoNetPathTest, WithoutAChooserAMissingProgramGivesTheSettingsFolder)
{
    vireo::os::IniFile(ini()).writeString(u"NET"_s, u"PATH"_s, app + u"Net"_s);
    // The separator is added to the result only; the stored text stays without it.
    EXPECT_EQ(VireoLib::VireoNetPath(), app + u"Net"_s + sep);
    EXPECT_EQ(vireo::os::IniFile(ini()).readString(u"NET"_s, u"PATH"_s), app + u"Net"_s);
}

TEST_F(VireoNetPathTest, TheLibrarysFileDialogAsksThroughItsHook)
{
    const QString folder = app + u"escolhido"_s + sep;
    touch(folder + u"VireoNet.exe"_s);
    answer = folder + u"VireoNet.exe"_s;
    VireoLib::setOpenFileHook(chooser);
    // EscolheArquivo passes its request to the hook, so the recording chooser answers and no real
    // dialog opens.
    EXPECT_EQ(VireoLib::VireoNetPath(VireoLib::EscolheArquivo), folder);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].title, u"Informe o caminho para o VireoNet.exe"_s);
}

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

using vireo::test::TempDir;

namespace {

const QString sep = QDir::separator();

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void touch(const QString &file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(Paths, ProgramFolderEndsWithTheSeparator)
{
    const QString expected = native(QCoreApplication::applicationDirPath()) + sep;
    EXPECT_EQ(VireoLib::AppPath(), expected);
    EXPECT_EQ(VireoLib::GetExeDir(), expected);
}

TEST(Paths, BarDir)
{
    EXPECT_EQ(VireoLib::BarDir(QString()), QString());
    EXPECT_EQ(VireoLib::BarDir(native(QStringLiteral("/opt/vireo"))), native(QStringLiteral("/opt/vireo/")));
    EXPECT_EQ(VireoLib::BarDir(native(QStringLiteral("/opt/vireo/"))), native(QStringLiteral("/opt/vireo/")));
}

TEST(Paths, ELocal)
{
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

TEST(Paths, CriptScramblesWithTheKeysFirstCharacterAndLength)
{
    // m = 'Z' (90) - 9 = 81 = 0x51.
    EXPECT_EQ(VireoLib::Cript(QStringLiteral("ZENTA_APP"), QStringLiteral("abc")), QStringLiteral("032"));
    EXPECT_EQ(VireoLib::Cript(QStringLiteral("ZENTA_APP"), QStringLiteral("Q")), QString(QChar(0)));
    EXPECT_EQ(VireoLib::Cript(QStringLiteral("ZENTA_APP"), QString()), QString());
    // A first character below the length wraps modulo 256: 1 - 4 = -3 -> 0xFD.
    EXPECT_EQ(VireoLib::Cript(QString(QChar(1)) + QStringLiteral("abc"), QStringLiteral("\x02")), QString(QChar(0xFF)));

    const QString text = QStringLiteral("Senha-Çé 123");
    for (const QString &key : {QStringLiteral("admin"), QStringLiteral("JOSE"), QStringLiteral("x")}) {
        const QString scrambled = VireoLib::Cript(key, text);
        EXPECT_EQ(scrambled.size(), text.size());
        EXPECT_NE(scrambled, text);
        EXPECT_EQ(VireoLib::Cript(key, scrambled), text) << key.toStdString();
    }
    EXPECT_EQ(VireoLib::Cript(QStringLiteral("admin"), text), VireoLib::Cript(QStringLiteral("axxxx"), text));
    EXPECT_NE(VireoLib::Cript(QStringLiteral("admin"), text), VireoLib::Cript(QStringLiteral("admins"), text));
    EXPECT_THROW(VireoLib::Cript(QString(), text), std::invalid_argument);
}

namespace {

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
    mutable QString asked;
};

} // namespace

TEST(Paths, ImpressoraOnlineAsksForTheNameAfterOnOrEm)
{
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
    printers.ready = {QStringLiteral("LPT1:"), QStringLiteral("\\\\servidor\\fila"), QStringLiteral("PDF")};
    VireoLib::setPrinterStatus(&printers);
    for (const Case &c : cases) {
        printers.entry = QString::fromUtf16(c.entry);
        printers.asked.clear();
        EXPECT_EQ(VireoLib::Impressora_Online(), c.online) << printers.entry.toStdString();
        EXPECT_EQ(printers.asked, QString::fromUtf16(c.asked)) << printers.entry.toStdString();
    }
    VireoLib::setPrinterStatus(nullptr);
}

TEST(Paths, ExecutaEAguardaWaitsForTheProgramToEnd)
{
    TempDir dir;
    const QString marker = dir.file(QStringLiteral("feito dentro.txt"));
    // The argument with blanks and quotes must reach the program as one item.
    VireoLib::ExecutaEAguarda(QStringLiteral("/bin/sh -c \"sleep 0.3; echo ok > '%1'\"").arg(marker));
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Paths, ExecutaEAguardaShowsTheWaitCursorWhileItWaits)
{
    vireo::domain::installWidgetHandlers();
    // The cursor as the program sees it when the wait indicator has been switched.
    VireoLib::WaitIndicator cursor = VireoLib::setWaitIndicator({});
    QList<bool> waitCursor;
    VireoLib::setWaitIndicator([&](bool waiting) {
        cursor(waiting);
        waitCursor << (QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor);
    });
    VireoLib::ExecutaEAguarda(QStringLiteral("/bin/sh -c true"));
    VireoLib::setWaitIndicator({});
    EXPECT_EQ(waitCursor, (QList<bool>{true, false}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Paths, ExecutaEAguardaSkipsAProgramThatCannotStart)
{
    VireoLib::ExecutaEAguarda(QStringLiteral("/nao/existe/VireoNet.exe arquivo.txt"));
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
    void TearDown() override
    {
        VireoLib::setOpenFileHook({});
        VireoLib::setAppPathOverride(QString());
    }
    QString ini() const { return app + QStringLiteral("Vireo.INI"); }
    QString path() { return VireoLib::VireoNetPath(chooser); }

    TempDir dir;
    QString app;
    QList<VireoLib::OpenFileRequest> requests;
    std::optional<QString> answer;
    VireoLib::FileChooser chooser = [this](const VireoLib::OpenFileRequest &r) {
        requests.append(r);
        return answer;
    };
};

} // namespace

TEST_F(VireoNetPathTest, FolderOfTheSettingsWhenTheProgramIsThere)
{
    const QString folder = app + QStringLiteral("Transmissor") + sep;
    touch(folder + QStringLiteral("VireoNet.exe"));
    vireo::os::IniFile(ini()).writeString(QStringLiteral("NET"), QStringLiteral("PATH"), folder);
    EXPECT_EQ(VireoLib::AppPath(), app);
    EXPECT_EQ(path(), folder);
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(VireoNetPathTest, DefaultFolderBesideTheProgram)
{
    const QString folder = app + QStringLiteral("VireoNet") + sep;
    touch(folder + QStringLiteral("VireoNet.exe"));
    EXPECT_EQ(path(), folder);
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_FALSE(QFile::exists(ini()));
}

TEST_F(VireoNetPathTest, MissingProgramAsksTheUserAndCancellingKeepsTheDefault)
{
    EXPECT_EQ(path(), app + QStringLiteral("VireoNet") + sep);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].title, QStringLiteral("Informe o caminho para o VireoNet.exe"));
    EXPECT_EQ(requests[0].filter, QStringLiteral("VireoNet (VireoNet.exe)"));
    EXPECT_EQ(requests[0].directory, app);
    EXPECT_FALSE(QFile::exists(ini()));
}

TEST_F(VireoNetPathTest, ChosenProgramsFolderIsKeptInTheSettings)
{
    {
        vireo::os::IniFile settings(ini());
        settings.writeString(QStringLiteral("SERVER"), QStringLiteral("PATH"), QStringLiteral("C:\\Vireo\\Vireo.gdb"));
        settings.writeString(QStringLiteral("NET"), QStringLiteral("PATH"), app + QStringLiteral("errado"));
    }
    const QString folder = app + QStringLiteral("outro lugar") + sep;
    touch(folder + QStringLiteral("VireoNet.exe"));
    answer = folder + QStringLiteral("VireoNet.exe");

    EXPECT_EQ(path(), folder);
    vireo::os::IniFile settings(ini());
    EXPECT_EQ(settings.readString(QStringLiteral("NET"), QStringLiteral("PATH")), folder);
    EXPECT_EQ(settings.readString(QStringLiteral("SERVER"), QStringLiteral("PATH")), QStringLiteral("C:\\Vireo\\Vireo.gdb"));
    // Found without asking the next time.
    EXPECT_EQ(path(), folder);
    EXPECT_EQ(requests.size(), 1);
}

TEST_F(VireoNetPathTest, ChosenFileThatDoesNotExistChangesNothing)
{
    vireo::os::IniFile(ini()).writeString(QStringLiteral("NET"), QStringLiteral("PATH"), app + QStringLiteral("Net") + sep);
    answer = app + QStringLiteral("sumiu") + sep + QStringLiteral("VireoNet.exe");
    EXPECT_EQ(path(), app + QStringLiteral("Net") + sep);
    EXPECT_EQ(vireo::os::IniFile(ini()).readString(QStringLiteral("NET"), QStringLiteral("PATH")), app + QStringLiteral("Net") + sep);
}

TEST_F(VireoNetPathTest, UnreadableSettingsRaise)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Vireo.INI")));
    EXPECT_THROW(path(), vireo::os::IniError);
}

TEST_F(VireoNetPathTest, WithoutAChooserAMissingProgramGivesTheSettingsFolder)
{
    vireo::os::IniFile(ini()).writeString(QStringLiteral("NET"), QStringLiteral("PATH"), app + QStringLiteral("Net"));
    EXPECT_EQ(VireoLib::VireoNetPath(), app + QStringLiteral("Net") + sep);
    EXPECT_EQ(vireo::os::IniFile(ini()).readString(QStringLiteral("NET"), QStringLiteral("PATH")), app + QStringLiteral("Net"));
}

TEST_F(VireoNetPathTest, TheLibrarysFileDialogAsksThroughItsHook)
{
    const QString folder = app + QStringLiteral("escolhido") + sep;
    touch(folder + QStringLiteral("VireoNet.exe"));
    answer = folder + QStringLiteral("VireoNet.exe");
    VireoLib::setOpenFileHook(chooser);
    EXPECT_EQ(VireoLib::VireoNetPath(VireoLib::EscolheArquivo), folder);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].title, QStringLiteral("Informe o caminho para o VireoNet.exe"));
}

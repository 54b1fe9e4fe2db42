#include "vireo/os/IniError.h"
#include "vireo/os/IniFile.h"
#include "vireo/test/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using vireo::os::IniDocument;
using vireo::os::IniError;
using vireo::os::IniFile;
using vireo::test::TempDir;

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    QString path(const QString &name = QStringLiteral("Vireo.INI")) const { return dir.file(name); }

    void put(const QByteArray &bytes, const QString &name = QStringLiteral("Vireo.INI")) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray bytes(const QString &name = QStringLiteral("Vireo.INI")) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TempDir dir;
};

const QByteArray kSample =
    "; written by hand\n"
    "[SERVER]\n"
    "PATH = C:\\Vireo\\Data\\Vireo.gdb \n"
    "\n"
    "[Net]\n"
    "path=\\\\servidor\\VireoNet\\\n"
    "Modo=\"entre aspas\"\n"
    "linha sem igual\n"
    "# comentário da próxima seção\n"
    "\n"
    "[TEMPLATE_ALVARA]\n"
    "PATH=\n"
    "[server]\n"
    "PATH=segunda seção de mesmo nome\n"
    "EXTRA=só na segunda\n";

} // namespace

TEST_F(IniFileTest, ReadsSectionsAndKeysWithoutCaseAndValuesAsTyped)
{
    put(kSample);
    IniFile ini(path());
    struct Case { const char16_t *section, *key; std::optional<QString> expected; };
    const Case cases[] = {
        {u"SERVER", u"PATH", QStringLiteral("C:\\Vireo\\Data\\Vireo.gdb")},
        {u"server", u"path", QStringLiteral("C:\\Vireo\\Data\\Vireo.gdb")},
        {u"NET", u"PATH", QStringLiteral("\\\\servidor\\VireoNet\\")},
        {u"net", u"modo", QStringLiteral("\"entre aspas\"")},
        {u"TEMPLATE_ALVARA", u"PATH", QString()},
        {u"SERVER", u"EXTRA", std::nullopt},           // the first of two same-named sections counts
        {u"NET", u"linha sem igual", std::nullopt},
        {u"NET", u"# comentário da próxima seção", std::nullopt},
        {u"NADA", u"PATH", std::nullopt},
    };
    const IniDocument doc = ini.load();
    for (const Case &c : cases) {
        const QString s = QString::fromUtf16(c.section), k = QString::fromUtf16(c.key);
        EXPECT_EQ(doc.value(s, k), c.expected) << s.toStdString() << "/" << k.toStdString();
        EXPECT_EQ(ini.valueExists(s, k), c.expected.has_value()) << s.toStdString() << "/" << k.toStdString();
    }
    EXPECT_EQ(ini.readString(QStringLiteral("NADA"), QStringLiteral("PATH"), QStringLiteral("padrão")),
              QStringLiteral("padrão"));
    EXPECT_EQ(ini.readSections(), (QStringList{QStringLiteral("SERVER"), QStringLiteral("Net"), QStringLiteral("TEMPLATE_ALVARA")}));
    EXPECT_EQ(ini.readSection(QStringLiteral("NET")), (QStringList{QStringLiteral("path"), QStringLiteral("Modo")}));
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("template_alvara")));
}

TEST_F(IniFileTest, WritingKeepsTheRestOfTheFileInPlace)
{
    put(kSample);
    IniFile ini(path());
    ini.writeString(QStringLiteral("server"), QStringLiteral("path"), QStringLiteral("D:\\Novo\\Vireo.gdb"));
    ini.writeString(QStringLiteral("NET"), QStringLiteral("NOVA"), QStringLiteral("C:\\x\\"));
    ini.writeString(QStringLiteral("TEMPLATE_HABITESE"), QStringLiteral("PATH"), QStringLiteral("C:\\Modelos\\Habite-se.htm"));
    EXPECT_EQ(bytes(), QByteArray(
        "; written by hand\n"
        "[SERVER]\n"
        "PATH = D:\\Novo\\Vireo.gdb\n"
        "\n"
        "[Net]\n"
        "path=\\\\servidor\\VireoNet\\\n"
        "Modo=\"entre aspas\"\n"
        "NOVA=C:\\x\\\n"
        "linha sem igual\n"
        "# comentário da próxima seção\n"
        "\n"
        "[TEMPLATE_ALVARA]\n"
        "PATH=\n"
        "[server]\n"
        "PATH=segunda seção de mesmo nome\n"
        "EXTRA=só na segunda\n"
        "\n"
        "[TEMPLATE_HABITESE]\n"
        "PATH=C:\\Modelos\\Habite-se.htm\n"));
    EXPECT_EQ(ini.readString(QStringLiteral("SERVER"), QStringLiteral("PATH")), QStringLiteral("D:\\Novo\\Vireo.gdb"));
}

TEST_F(IniFileTest, ManyKeysOfOneSectionKeepTheirOrder)
{
    IniFile ini(path(QStringLiteral("grade.ini")));
    ini.edit([](IniDocument &doc) {
        for (int i = 0; i < 30; ++i)
            doc.writeString(QStringLiteral("Coluna"), QStringLiteral("Largura%1").arg(i), QString::number(i * 10));
    });
    const auto values = ini.readSectionValues(QStringLiteral("COLUNA"));
    ASSERT_EQ(values.size(), 30);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(values[i].first, QStringLiteral("Largura%1").arg(i));
        EXPECT_EQ(values[i].second, QString::number(i * 10));
    }
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndIsCreatedOnFirstWrite)
{
    IniFile ini(path());
    EXPECT_TRUE(ini.readSections().isEmpty());
    EXPECT_EQ(ini.readString(QStringLiteral("NET"), QStringLiteral("PATH"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_FALSE(QFile::exists(path()));
    ini.deleteKey(QStringLiteral("NET"), QStringLiteral("PATH"));
    EXPECT_FALSE(QFile::exists(path())) << "nothing to delete writes nothing";

    ini.writeString(QStringLiteral("NET"), QStringLiteral("PATH"), QStringLiteral("Ação\\"));
#ifdef Q_OS_WIN
    EXPECT_EQ(bytes(), QByteArray("[NET]\r\nPATH=A\xC3\xA7\xC3\xA3o\\\r\n"));
#else
    EXPECT_EQ(bytes(), QByteArray("[NET]\nPATH=A\xC3\xA7\xC3\xA3o\\\n"));
#endif
}

TEST_F(IniFileTest, WritesBackInTheEncodingAndLineEndsRead)
{
    struct Case { const char *name; QByteArray before; QString value; QByteArray after; };
    const Case cases[] = {
        {"windows-1252 stays windows-1252",
         "[PREF]\r\nNOME=Jo\xE3o\r\n", QStringLiteral("Conceição €"),
         "[PREF]\r\nNOME=Concei\xE7\xE3o \x80\r\n"},
        {"utf-8 stays utf-8", "[PREF]\nNOME=Jo\xC3\xA3o\n", QStringLiteral("Conceição"),
         "[PREF]\nNOME=Concei\xC3\xA7\xC3\xA3o\n"},
        {"byte order mark kept", "\xEF\xBB\xBF[PREF]\nNOME=x\n", QStringLiteral("é"),
         "\xEF\xBB\xBF[PREF]\nNOME=\xC3\xA9\n"},
        {"no final line end kept", "[PREF]\nNOME=x", QStringLiteral("y"), "[PREF]\nNOME=y"},
        {"a character windows-1252 lacks turns the file to utf-8", "[PREF]\nNOME=Jo\xE3o\n",
         QStringLiteral("Ωmega"), "[PREF]\nNOME=\xCE\xA9mega\n"},
    };
    for (const Case &c : cases) {
        put(c.before);
        IniFile(path()).writeString(QStringLiteral("pref"), QStringLiteral("nome"), c.value);
        EXPECT_EQ(bytes(), c.after) << c.name;
        EXPECT_EQ(IniFile(path()).readString(QStringLiteral("PREF"), QStringLiteral("NOME")), c.value) << c.name;
    }
}

TEST_F(IniFileTest, Windows1252TextReadsAsText)
{
    put("[CIDADE]\nNOME=S\xE3o Jos\xE9 \x96 \x93SC\x94\n");
    EXPECT_EQ(IniFile(path()).readString(QStringLiteral("CIDADE"), QStringLiteral("NOME")),
              QStringLiteral("São José – “SC”"));
}

TEST_F(IniFileTest, RefusesWhatTheFileCannotHoldAndLeavesItAlone)
{
    put(kSample);
    IniFile ini(path());
    struct Case { const char16_t *section, *key, *value; };
    const Case cases[] = {
        {u"", u"PATH", u"x"},
        {u"SE]RVER", u"PATH", u"x"},
        {u"SERVER", u"", u"x"},
        {u"SERVER", u"A=B", u"x"},
        {u"SERVER", u";PATH", u"x"},
        {u"SERVER", u"[PATH", u"x"},
        {u"SERVER", u"PATH", u"duas\nlinhas"},
        {u"SER\nVER", u"PATH", u"x"},
    };
    for (const Case &c : cases) {
        try {
            ini.writeString(QString::fromUtf16(c.section), QString::fromUtf16(c.key), QString::fromUtf16(c.value));
            ADD_FAILURE() << "accepted " << QString::fromUtf16(c.key).toStdString();
        } catch (const IniError &e) {
            EXPECT_EQ(e.fileName(), path());
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
    EXPECT_EQ(bytes(), kSample);
}

TEST_F(IniFileTest, UnreadableOrUnwritableFileRaisesAClearError)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pasta.ini")));
    IniFile folder(path(QStringLiteral("pasta.ini")));
    try {
        folder.readString(QStringLiteral("A"), QStringLiteral("B"));
        ADD_FAILURE() << "read a folder";
    } catch (const IniError &e) {
        EXPECT_TRUE(e.message().contains(path(QStringLiteral("pasta.ini")))) << e.message().toStdString();
    }

    IniFile nowhere(dir.file(QStringLiteral("falta/Vireo.INI")));
    EXPECT_EQ(nowhere.readString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("d")), QStringLiteral("d"));
    try {
        nowhere.writeString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"));
        ADD_FAILURE() << "wrote into a missing folder";
    } catch (const IniError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível gravar"))) << e.message().toStdString();
    }
}

#ifndef Q_OS_WIN
TEST_F(IniFileTest, SavingKeepsPermissionsAndSymbolicLinks)
{
    put("[A]\nB=1\n", QStringLiteral("real.ini"));
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("real.ini")), ownerOnly));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("real.ini")), path(QStringLiteral("link.ini"))));

    IniFile(path(QStringLiteral("link.ini"))).writeString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("2"));

    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link.ini"))).isSymLink());
    EXPECT_EQ(bytes(QStringLiteral("real.ini")), QByteArray("[A]\nB=2\n"));
    EXPECT_EQ(QFile::permissions(path(QStringLiteral("real.ini"))) & 0x7077, ownerOnly);
}
#endif

TEST_F(IniFileTest, IntegersAndBooleans)
{
    put("[N]\nA=42\nB=-7\nC=$1F\nD=0x10\nE=doze\nF=\nG=0\nH=99999999999\n");
    IniFile ini(path());
    struct Case { const char16_t *key; int expected; };
    const Case cases[] = {{u"A", 42}, {u"B", -7}, {u"C", 31}, {u"D", 16}, {u"E", -1}, {u"F", -1}, {u"G", 0}, {u"H", -1}, {u"Z", -1}};
    for (const Case &c : cases)
        EXPECT_EQ(ini.readInteger(QStringLiteral("N"), QString::fromUtf16(c.key), -1), c.expected) << QString::fromUtf16(c.key).toStdString();
    EXPECT_TRUE(ini.readBool(QStringLiteral("N"), QStringLiteral("A"), false));
    EXPECT_FALSE(ini.readBool(QStringLiteral("N"), QStringLiteral("G"), true));
    EXPECT_TRUE(ini.readBool(QStringLiteral("N"), QStringLiteral("E"), true));
    ini.writeBool(QStringLiteral("N"), QStringLiteral("G"), true);
    ini.writeInteger(QStringLiteral("N"), QStringLiteral("A"), -3);
    EXPECT_EQ(ini.readString(QStringLiteral("N"), QStringLiteral("G")), QStringLiteral("1"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("N"), QStringLiteral("A"), 0), -3);
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey)
{
    put("[A]\nX=1\nY=2\n\n[B]\nZ=3\n[a]\nW=4\n");
    IniFile ini(path());
    ini.deleteKey(QStringLiteral("a"), QStringLiteral("y"));
    EXPECT_EQ(bytes(), QByteArray("[A]\nX=1\n\n[B]\nZ=3\n[a]\nW=4\n"));
    ini.eraseSection(QStringLiteral("A"));
    EXPECT_EQ(bytes(), QByteArray("[B]\nZ=3\n"));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("A")));
}

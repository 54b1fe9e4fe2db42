/*
 * Pins down how INI files are read and rewritten by comparing exact bytes on disk, so a change in
 * spacing, line ends or encoding fails as surely as a wrong value. The fixture supplies a
 * temporary folder and raw byte access; a test typically seeds a file, acts on it through IniFile
 * and then checks both the bytes and what a reading returns. Tables of cases drive the larger
 * tests, and their streamed names tell which case failed. Files are seeded before the call under
 * test, and several tests go on from the state their earlier writes left.
 */
#include "vireo/os/IniError.h"
#include "vireo/os/IniFile.h"
#include "vireo/test/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

using vireo::os::IniDocument;
using vireo::os::IniError;
using vireo::os::IniFile;
using vireo::test::TempDir;

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    QString path(const QString &name = u"Vireo.INI"_s) const { return dir.file(name); }

    // Opened without the Text flag, so line ends reach the disk untranslated on every platform. A
    // failed ASSERT leaves only this helper, not the calling test, which would go on with whatever
    // file is there.
    void put(const QByteArray &bytes, const QString &name = u"Vireo.INI"_s) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A file that cannot be opened gives the same empty array as an empty one, so tests about
    // existence ask QFile::exists instead.
    QByteArray bytes(const QString &name = u"Vireo.INI"_s) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // GoogleTest builds a new fixture object for each test, so files left by one test are not seen
    // through another's dir.
    TempDir dir;
};

// Gathers the awkward forms in one text: blanks around "=", a value ending in a backslash, quotes,
// a line without "=", a comment just above the next header, an empty value, and a section name
// repeated in other case. Changing it affects the reading, in-place writing and refusal tests.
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
    // nullopt means the key is absent, while QString() means it is there with an empty value. The
    // default passed to a read cannot stand for that difference, so value() and valueExists() are
    // both checked.
    struct Case { const char16_t *section, *key; std::optional<QString> expected; };
    const Case cases[] = {
        {u"SERVER", u"PATH", u"C:\\Vireo\\Data\\Vireo.gdb"_s},
        {u"server", u"path", u"C:\\Vireo\\Data\\Vireo.gdb"_s},
        {u"NET", u"PATH", u"\\\\servidor\\VireoNet\\"_s},
        {u"net", u"modo", u"\"entre aspas\""_s},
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
    EXPECT_EQ(ini.readString(u"NADA"_s, u"PATH"_s, u"padrão"_s),
              u"padrão"_s);
    // Names come back as spelled in the file, and the later [server] adds no second entry.
    EXPECT_EQ(ini.readSections(), (QStringList{u"SERVER"_s, u"Net"_s, u"TEMPLATE_ALVARA"_s}));
    EXPECT_EQ(ini.readSection(u"NET"_s), (QStringList{u"path"_s, u"Modo"_s}));
    EXPECT_TRUE(ini.sectionExists(u"template_alvara"_s));
}

TEST_F(IniFileTest, WritingKeepsTheRestOfTheFileInPlace)
{
    put(kSample);
    IniFile ini(path());
    // Only the value changes: the key's spelling and the blanks around "=" stay, though the
    // request said "path". The blank that followed the old value goes with it.
    ini.writeString(u"server"_s, u"path"_s, u"D:\\Novo\\Vireo.gdb"_s);
    // A new key lands after the section's last key, here Modo, and not at the section's end.
    // Otherwise it would fall below the comment that belongs to the next section.
    ini.writeString(u"NET"_s, u"NOVA"_s, u"C:\\x\\"_s);
    // A new section goes to the end of the file, set off by a blank line.
    ini.writeString(u"TEMPLATE_HABITESE"_s, u"PATH"_s, u"C:\\Modelos\\Habite-se.htm"_s);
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
    EXPECT_EQ(ini.readString(u"SERVER"_s, u"PATH"_s), u"D:\\Novo\\Vireo.gdb"_s);
}

TEST_F(IniFileTest, ManyKeysOfOneSectionKeepTheirOrder)
{
    IniFile ini(path(u"grade.ini"_s));
    ini.edit([](IniDocument &doc) {
        for (int i = 0; i < 30; ++i)
            doc.writeString(u"Coluna"_s, u"Largura%1"_s.arg(i), QString::number(i * 10));
    });
    // Thirty keys tell insertion order from sorted order: sorted as text, Largura10 would come
    // before Largura2.
    const auto values = ini.readSectionValues(u"COLUNA"_s);
    ASSERT_EQ(values.size(), 30);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(values[i].first, u"Largura%1"_s.arg(i));
        EXPECT_EQ(values[i].second, QString::number(i * 10));
    }
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndIsCreatedOnFirstWrite)
{
    IniFile ini(path());
    EXPECT_TRUE(ini.readSections().isEmpty());
    EXPECT_EQ(ini.readString(u"NET"_s, u"PATH"_s, u"x"_s), u"x"_s);
    EXPECT_FALSE(QFile::exists(path()));
    ini.deleteKey(u"NET"_s, u"PATH"_s);
    EXPECT_FALSE(QFile::exists(path())) << "nothing to delete writes nothing";

    // With no earlier file to imitate, the new one is UTF-8 without a byte order mark and takes
    // the platform's line end.
    ini.writeString(u"NET"_s, u"PATH"_s, u"Ação\\"_s);
#ifdef Q_OS_WIN
    EXPECT_EQ(bytes(), QByteArray("[NET]\r\nPATH=A\xC3\xA7\xC3\xA3o\\\r\n"));
#else
    EXPECT_EQ(bytes(), QByteArray("[NET]\nPATH=A\xC3\xA7\xC3\xA3o\\\n"));
#endif
}

TEST_F(IniFileTest, WritesBackInTheEncodingAndLineEndsRead)
{
    struct Case { const char *name; QByteArray before; QString value; QByteArray after; };
    // The first case reads as windows-1252 because E3 followed by "o" is not valid UTF-8; there
    // the euro sign is the single byte 80. Omega has no windows-1252 byte, so the last case must
    // change encoding to keep the value.
    const Case cases[] = {
        {"windows-1252 stays windows-1252",
         "[PREF]\r\nNOME=Jo\xE3o\r\n", u"Conceição €"_s,
         "[PREF]\r\nNOME=Concei\xE7\xE3o \x80\r\n"},
        {"utf-8 stays utf-8", "[PREF]\nNOME=Jo\xC3\xA3o\n", u"Conceição"_s,
         "[PREF]\nNOME=Concei\xC3\xA7\xC3\xA3o\n"},
        {"byte order mark kept", "\xEF\xBB\xBF[PREF]\nNOME=x\n", u"é"_s,
         "\xEF\xBB\xBF[PREF]\nNOME=\xC3\xA9\n"},
        {"no final line end kept", "[PREF]\nNOME=x", u"y"_s, "[PREF]\nNOME=y"},
        {"a character windows-1252 lacks turns the file to utf-8", "[PREF]\nNOME=Jo\xE3o\n",
         u"Ωmega"_s, "[PREF]\nNOME=\xCE\xA9mega\n"},
    };
    for (const Case &c : cases) {
        put(c.before);
        IniFile(path()).writeString(u"pref"_s, u"nome"_s, c.value);
        EXPECT_EQ(bytes(), c.after) << c.name;
        // A new IniFile does the reading, so the value has to come from the bytes just written.
        EXPECT_EQ(IniFile(path()).readString(u"PREF"_s, u"NOME"_s), c.value) << c.name;
    }
}

TEST_F(IniFileTest, Windows1252TextReadsAsText)
{
    // Bytes 96, 93 and 94 are a dash and curly quotes in windows-1252 but control characters in
    // Latin-1, so this tells the two encodings apart.
    put("[CIDADE]\nNOME=S\xE3o Jos\xE9 \x96 \x93SC\x94\n");
    EXPECT_EQ(IniFile(path()).readString(u"CIDADE"_s, u"NOME"_s),
              u"São José – “SC”"_s);
}

// Lines a write does not touch keep their bytes, and the next reading decides the same
// encoding as the first.
TEST_F(IniFileTest, LinesNotWrittenKeepTheirBytesAndTheFileItsEncoding)
{
    using Change = std::function<void(const IniFile &)>;
    // Captures by copy because the returned function runs later, in the loop, when the parameters
    // are gone.
    const auto write = [](const char16_t *key, const QString &value) -> Change {
        // Not fromUtf16, which drops a leading U+FEFF.
        return [=](const IniFile &ini) { ini.writeString(u"S"_s, QStringView(key).toString(), value); };
    };
    struct Value { const char16_t *key; QString value; };
    struct Case { const char *name; QByteArray before; Change change; QByteArray after; QList<Value> values; };
    // Written on top when the remaining bytes could pass for UTF-8. In the first case, once B
    // loses its E9, the C3 A9 left in A would read as "é" instead of "Ã©". The marker's own E7 E3
    // is not valid UTF-8.
    const QByteArray marker = "; Codifica\xE7\xE3o: Windows-1252";
    // A file's ending passes to its new last line: adding B after an unterminated A=1 gives A a
    // line end and leaves B without one, and deleting an unterminated B takes A's line end away. A
    // stray FF is addressed as U+FFFD yet stays FF on disk. The split literals before "A=" keep
    // the A from being read as another hex digit of the escape.
    const Case cases[] = {
        {"windows-1252 whose only bytes utf-8 refuses were in the value written",
         "[S]\r\nA=\xC3\xA9tage\r\nB=\xE9\r\n", write(u"B", u"x"_s),
         marker + "\r\n[S]\r\nA=\xC3\xA9tage\r\nB=x\r\n", {{u"A", u"Ã©tage"_s}, {u"B", u"x"_s}}},
        {"windows-1252 given a value that reads as utf-8", "[S]\nA=1\nB=\xE9\n", write(u"B", u"Ã©"_s),
         marker + "\n[S]\nA=1\nB=\xC3\xA9\n", {{u"B", u"Ã©"_s}}},
        {"the marker is written once", marker + "\n[S]\nA=\xC3\xA9\n", write(u"A", u"x"_s),
         marker + "\n[S]\nA=x\n", {{u"A", u"x"_s}}},
        {"stray byte of a file with a byte order mark", "\xEF\xBB\xBF[S]\nA=caf\xE9\nB=1\n", write(u"B", u"2"_s),
         "\xEF\xBB\xBF[S]\nA=caf\xE9\nB=2\n", {{u"B", u"2"_s}}},
        {"stray byte before the value written", "\xEF\xBB\xBF[S]\nB\xFF = 1\n", write(u"B\uFFFD", u"é"_s),
         "\xEF\xBB\xBF[S]\nB\xFF = \xC3\xA9\n", {{u"B\uFFFD", u"é"_s}}},
        {"line ends of each line kept", "[S]\r\nA=1\nB=2\r\n", write(u"A", u"3"_s),
         "[S]\r\nA=3\nB=2\r\n", {{u"A", u"3"_s}, {u"B", u"2"_s}}},
        {"a new key after a last line without line end", "[S]\nA=1", write(u"B", u"2"_s),
         "[S]\nA=1\nB=2", {{u"A", u"1"_s}, {u"B", u"2"_s}}},
        {"a line that starts with U+FEFF keeps it", "[S]\n\xEF\xBB\xBF" "A=1\n", write(u"\uFEFFA", u"2"_s),
         "[S]\n\xEF\xBB\xBF" "A=2\n", {{u"\uFEFFA", u"2"_s}}},
        {"a new key after a last line ending in a lone CR", "[S]\nA=1\r", write(u"B", u"2"_s),
         "[S]\nA=1\r\nB=2\r", {{u"A", u"1"_s}, {u"B", u"2"_s}}},
        {"the last line without line end deleted",  "[S]\r\nA=1\r\nB=2",
         [](const IniFile &ini) { ini.deleteKey(u"S"_s, u"B"_s); }, "[S]\r\nA=1", {{u"A", u"1"_s}}},
    };
    for (const Case &c : cases) {
        put(c.before);
        c.change(IniFile(path()));
        EXPECT_EQ(bytes(), c.after) << c.name;
        const IniFile again(path());
        for (const Value &v : c.values)
            EXPECT_EQ(again.readString(u"S"_s, QStringView(v.key).toString()), v.value) << c.name;
    }
}

TEST_F(IniFileTest, RefusesWhatTheFileCannotHoldAndLeavesItAlone)
{
    put(kSample);
    IniFile ini(path());
    struct Case { const char16_t *section, *key, *value; };
    // Each would read back as something else: key "A=B" with value x becomes key A with value
    // "B=x", "]" ends the section name early, ";" makes a comment, "[" resembles a header, and a
    // line feed splits the entry in two.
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
    // Checked once after all the refusals, so a single partial write in any case would show.
    EXPECT_EQ(bytes(), kSample);
}

TEST_F(IniFileTest, UnreadableOrUnwritableFileRaisesAClearError)
{
    // A folder exists but cannot be read as a file, so it must raise an error, unlike a missing
    // file, which reads as empty.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"pasta.ini"_s));
    IniFile folder(path(u"pasta.ini"_s));
    try {
        folder.readString(u"A"_s, u"B"_s);
        ADD_FAILURE() << "read a folder";
    } catch (const IniError &e) {
        EXPECT_TRUE(e.message().contains(path(u"pasta.ini"_s))) << e.message().toStdString();
    }

    // Reading under a missing folder gives the default; writing fails because the folder is not
    // created.
    IniFile nowhere(dir.file(u"falta/Vireo.INI"_s));
    EXPECT_EQ(nowhere.readString(u"A"_s, u"B"_s, u"d"_s), u"d"_s);
    try {
        nowhere.writeString(u"A"_s, u"B"_s, u"C"_s);
        ADD_FAILURE() << "wrote into a missing folder";
    } catch (const IniError &e) {
        EXPECT_TRUE(e.message().startsWith(u"Não foi possível gravar"_s)) << e.message().toStdString();
    }
}

#ifndef Q_OS_WIN
TEST_F(IniFileTest, SavingKeepsPermissionsAndSymbolicLinks)
{
    put("[A]\nB=1\n", u"real.ini"_s);
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(path(u"real.ini"_s), ownerOnly));
    ASSERT_TRUE(QFile::link(path(u"real.ini"_s), path(u"link.ini"_s)));

    // Written through the link, the change must reach real.ini; replacing the file at the link's
    // own path would turn the link into a plain file.
    IniFile(path(u"link.ini"_s)).writeString(u"A"_s, u"B"_s, u"2"_s);

    EXPECT_TRUE(QFileInfo(path(u"link.ini"_s)).isSymLink());
    EXPECT_EQ(bytes(u"real.ini"_s), QByteArray("[A]\nB=2\n"));
    // The mask leaves out the 0x0700 bits, Qt's permissions for the current user, which repeat the
    // owner's when the test runs as owner.
    EXPECT_EQ(QFile::permissions(path(u"real.ini"_s)) & 0x7077, ownerOnly);
}
#endif

TEST_F(IniFileTest, IntegersAndBooleans)
{
    put("[N]\nA=42\nB=-7\nC=$1F\nD=0x10\nE=doze\nF=\nG=0\nH=99999999999\n");
    IniFile ini(path());
    struct Case { const char16_t *key; int expected; };
    // "$" and "0x" both mark hexadecimal, so $1F is 31. Text, an empty value, a missing key and
    // 99999999999, too large for a 32-bit int, all give the default.
    const Case cases[] = {{u"A", 42}, {u"B", -7}, {u"C", 31}, {u"D", 16}, {u"E", -1}, {u"F", -1}, {u"G", 0}, {u"H", -1}, {u"Z", -1}};
    for (const Case &c : cases)
        EXPECT_EQ(ini.readInteger(u"N"_s, QString::fromUtf16(c.key), -1), c.expected) << QString::fromUtf16(c.key).toStdString();
    EXPECT_TRUE(ini.readBool(u"N"_s, u"A"_s, false));
    EXPECT_FALSE(ini.readBool(u"N"_s, u"G"_s, true));
    // "doze" is not a number, so the default decides here, whereas 42 above counts as true for
    // being nonzero.
    EXPECT_TRUE(ini.readBool(u"N"_s, u"E"_s, true));
    ini.writeBool(u"N"_s, u"G"_s, true);
    ini.writeInteger(u"N"_s, u"A"_s, -3);
    EXPECT_EQ(ini.readString(u"N"_s, u"G"_s), u"1"_s);
    EXPECT_EQ(ini.readInteger(u"N"_s, u"A"_s, 0), -3);
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey)
{
    put("[A]\nX=1\nY=2\n\n[B]\nZ=3\n[a]\nW=4\n");
    IniFile ini(path());
    ini.deleteKey(u"a"_s, u"y"_s);
    EXPECT_EQ(bytes(), QByteArray("[A]\nX=1\n\n[B]\nZ=3\n[a]\nW=4\n"));
    // Erasing removes both [A] and the later [a], although reads use only the first. Were [a]
    // left, it would take the erased section's place and sectionExists would still be true.
    ini.eraseSection(u"A"_s);
    EXPECT_EQ(bytes(), QByteArray("[B]\nZ=3\n"));
    EXPECT_FALSE(ini.sectionExists(u"A"_s));
}

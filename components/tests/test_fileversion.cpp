/*
 * Checks how version information is read from PE and ELF files, how version numbers become text,
 * and how version blocks are written. The reading tests work at three levels: readBlock() takes
 * the raw block out of a file, parse() turns it into tables and fixed numbers, and QorFileVersion
 * offers the result as properties for a file name. Input comes from stored PE fixtures, a sample
 * ELF program, and files built in memory by ElfBuilder around sampleBlock(). Damaged input must
 * give no block or default properties, and must never crash.
 */
#include "qor/ElfVersionReader.h"
#include "qor/PeVersionReader.h"
#include "qor/QorFileVersion.h"
#include "qor/VersionBlockWriter.h"
#include "qor/VersionNumber.h"
#include "qor/VersionResource.h"

#include "vireo/test/TestDatabase.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

#include <random>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;

using namespace qor;
using vireo::test::TempDir;

namespace {

QString fixture(const QString &name)
{
    return vireo::test::sourceDir() + u"/components/tests/fixtures/pe/"_s + name;
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

QString writeFile(const TempDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.file(name);
    // The local QFile closes and flushes when the function returns, so the caller can read the
    // path at once.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return path;
}

// Reads from memory instead of disk, which keeps the thousands of cut and damaged variants cheap.
// An empty optional means that no version block was found.
std::optional<QByteArray> blockOf(const QByteArray &file)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    return VersionResource::readBlock(buffer);
}

// The project's version as the version block keeps it, in four parts.
QString projectVersion4()
{
    QStringList parts = QString::fromUtf8(VIREO_PROJECT_VERSION).split(u'.');
    while (parts.size() < 4)
        parts << u"0"_s;
    return parts.join(u'.');
}

// The order must match FileCase::expected, because the two vectors are compared position by
// position.
std::vector<QString> fields(const QorFileVersion &v)
{
    return {v.CompanyName(),  v.FileDescription(),  v.FileVersion(), v.InternalName(),
            v.LegalCopyright(), v.LegalTradeMarks(), v.OriginalFileName(), v.ProductName(),
            v.ProductVersion(), v.Comments()};
}

// Age and size are part of the defaults: a file that exists but has no version block still reports
// an empty age and size 0.
void expectDefaults(const QorFileVersion &v)
{
    for (const QString &f : fields(v))
        EXPECT_TRUE(f.isEmpty()) << f.toStdString();
    EXPECT_TRUE(v.FileAge().isEmpty());
    EXPECT_EQ(v.FileSize(), 0u);
}

struct FileCase
{
    const char *name;
    QString path;
    std::vector<QString> expected; // the ten keys in property order; empty: no version block
};

// A minimal ELF file holding a section named .qorver with the given contents; made by hand
// so that 32-bit and big-endian files can be read on any machine.
class ElfBuilder
{
public:
    bool is64 = true;
    bool bigEndian = false;
    QByteArray section;
    QByteArray sectionName = ".qorver";

    // Offsets of fields that the damage tests change.
    qint64 shoffAt = 0, shentsizeAt = 0, shnumAt = 0, shstrndxAt = 0, classAt = 4;
    qint64 sectionHeaderAt = 0; // the .qorver header
    qint64 firstHeaderAt = 0;   // the null header

    // Lays out the ELF header, the section, the name table and three section headers, padding to a
    // multiple of 8 after the section and after the names. A 64-bit file with a 100-byte section
    // has the section at 64, names at 168 (164 padded), headers at 192 (168 + 19 = 187 padded) and
    // 384 bytes in all. Set the options and the section first; the offset members hold usable
    // values only after this call.
    QByteArray build()
    {
        // Explicit lengths keep the NUL bytes that a plain C string would lose. With ".qorver" the
        // empty name is at 0, the section's name at 1 and ".shstrtab" at 1 + 7 + 1 = 9, which is
        // the sectionName.size() + 2 used below.
        QByteArray names = QByteArray("\0", 1) + sectionName + QByteArray("\0", 1) + QByteArray(".shstrtab\0", 10);
        const int ehsize = is64 ? 64 : 52;
        const int shentsize = is64 ? 64 : 40;
        QByteArray out(ehsize, '\0');
        out.append(section);
        while (out.size() % 8)
            out.append('\0');
        const qint64 sectionOffset = ehsize;
        const qint64 namesOffset = out.size();
        out.append(names);
        while (out.size() % 8)
            out.append('\0');
        const qint64 shoff = out.size();
        out.append(QByteArray(3 * shentsize, '\0'));

        // The literal is split because E is a hexadecimal digit and would otherwise be read as
        // part of the \x7f escape.
        memcpy(out.data(), "\x7f" "ELF", 4);
        out[4] = char(is64 ? 2 : 1);
        out[5] = char(bigEndian ? 2 : 1);
        out[6] = 1;
        put(out, 16, 2, 2);               // e_type: executable
        put(out, 18, 2, is64 ? 62 : 3);   // e_machine
        put(out, 20, 4, 1);               // e_version
        shoffAt = is64 ? 0x28 : 0x20;
        put(out, shoffAt, is64 ? 8 : 4, quint64(shoff));
        put(out, is64 ? 0x34 : 0x28, 2, quint64(ehsize));
        shentsizeAt = is64 ? 0x3A : 0x2E;
        shnumAt = shentsizeAt + 2;
        shstrndxAt = shentsizeAt + 4;
        put(out, shentsizeAt, 2, quint64(shentsize));
        put(out, shnumAt, 2, 3);
        // Header 2 is the name table; header 0 stays all zero, as ELF requires, and header 1 is
        // the version section.
        put(out, shstrndxAt, 2, 2);

        firstHeaderAt = shoff;
        sectionHeaderAt = shoff + shentsize;
        // Type 1 marks ordinary program data and type 3, on the next line, a string table.
        header(out, sectionHeaderAt, 1, 1, sectionOffset, section.size());
        header(out, shoff + 2 * shentsize, quint32(sectionName.size() + 2), 3, namesOffset, names.size());
        return out;
    }

    // Overwrites width bytes in place, in the byte order of this builder: the value 3 in two bytes
    // is 03 00 little-endian and 00 03 big-endian. Higher bits of v are dropped, and out must
    // already reach to at + width.
    void put(QByteArray &out, qint64 at, int width, quint64 v) const
    {
        for (int i = 0; i < width; ++i) {
            const int shift = bigEndian ? 8 * (width - 1 - i) : 8 * i;
            out[at + i] = char((v >> shift) & 0xFF);
        }
    }

    // Offsets inside a section header.
    qint64 typeAt(qint64 h) const { return h + 4; }
    // Name and type take 4 bytes each in both classes, but the flags and address that follow are 8
    // bytes wide in a 64-bit file and 4 in a 32-bit one: 8 + 2 * 8 = 24 against 8 + 2 * 4 = 16.
    qint64 offsetAt(qint64 h) const { return h + (is64 ? 24 : 16); }
    qint64 sizeAt(qint64 h) const { return h + (is64 ? 32 : 20); }
    int wordSize() const { return is64 ? 8 : 4; }

private:
    void header(QByteArray &out, qint64 h, quint32 name, quint32 type, qint64 offset, qint64 size) const
    {
        put(out, h, 4, name);
        put(out, h + 4, 4, type);
        put(out, offsetAt(h), wordSize(), quint64(offset));
        put(out, sizeAt(h), wordSize(), quint64(size));
    }
};

QByteArray sampleBlock()
{
    VersionBlockWriter w;
    w.setFileVersion({7, 1, 2, 3});
    w.setProductVersion({7, 1, 0, 0});
    // These two numbers form the table name 041604E4 under which the tests look up the strings.
    w.setTranslation(0x0416, 0x04E4);
    w.addString(u"CompanyName"_s, u"Prefeitura de Três Corações"_s);
    w.addString(u"FileVersion"_s, u"7.1.2.3"_s);
    return *w.block();
}

} // namespace

TEST(FileVersion, ReadsTheVersionStringsOfEachFile)
{
    const std::vector<FileCase> cases = {
        {"64-bit PE, second table, no Comments", fixture(u"version64.exe"_s),
         {u"Prefeitura Municipal de São José"_s, u"Cadastro de Obras"_s,
          u"5.0.1.3"_s, u"VireoPref"_s, u"© 2024 Prefeitura Municipal"_s,
          u"Vireo®"_s, u"VireoPref.exe"_s, u"Vireo"_s, u"5.0"_s,
          QString()}},
        {"32-bit PE, lower-case table name, one empty value", fixture(u"version32.exe"_s),
         {u"ZENTA Sistemas"_s, u"Update verifier"_s, u"1.2.3.4"_s,
          u"updverify"_s, u"(c) ZENTA"_s, QString(), u"updverify.exe"_s,
          u"ZENTA"_s, u"1.2"_s, u"32-bit build"_s}},
        {"ELF made by qor_add_version_block", QString::fromUtf8(QOR_SAMPLE_EXE),
         {u"Prefeitura Municipal de São Tomé das Letras"_s, u"Amostra de bloco de versão"_s,
          projectVersion4(), u"fileinfo_sample"_s, u"© Prefeitura"_s, QString(),
          u"fileinfo_sample"_s, u"Vireo"_s, projectVersion4(),
          u"Só para os testes"_s}},
        {"PE without resources", fixture(u"noresource64.exe"_s), {}},
        {"PE with resources but no version", fixture(u"noversion32.exe"_s), {}},
    };
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A missing fixture would also give the defaults and let the cases without a version block
        // pass for the wrong reason.
        ASSERT_TRUE(QFileInfo::exists(c.path)) << c.path.toStdString();
        const QorFileVersion v(nullptr, c.path);
        EXPECT_EQ(v.FileName(), c.path);
        if (c.expected.empty()) {
            expectDefaults(v);
            continue;
        }
        EXPECT_EQ(fields(v), c.expected);
        EXPECT_EQ(v.FileSize(), quint32(QFileInfo(c.path).size()));
        // Only shows that the age comes from the modification time; the text format itself is
        // checked in FileAgeIsTheLocalShortDateAndLongTime.
        EXPECT_EQ(v.FileAge(), QorFileVersion::formatFileAge(QFileInfo(c.path).lastModified()));
        const TVersionInfo copy = v.versionInfo();
        EXPECT_EQ(copy.CompanyName, v.CompanyName());
        EXPECT_EQ(copy.Comments, v.Comments());
        EXPECT_EQ(copy.FileAge, v.FileAge());
    }
}

TEST(FileVersion, FixedPartOfThePeFixtures)
{
    const auto block64 = VersionResource::readBlock(fixture(u"version64.exe"_s));
    ASSERT_TRUE(block64);
    const auto r64 = VersionResource::parse(*block64);
    ASSERT_TRUE(r64 && r64->fixedInfo());
    EXPECT_EQ(VersionNumberText(r64->fixedInfo(), 4), u"5.013"_s);
    ASSERT_EQ(r64->translations().size(), 2);
    EXPECT_EQ(r64->translations()[0].tableName(), u"041604E4"_s);
    EXPECT_EQ(r64->translations()[1].tableName(), u"040904B0"_s);
    // The table is listed as 040904B0, so both names are found regardless of case. QorFileVersion
    // reports no Comments for this same file: it does not fall back to the second table.
    EXPECT_EQ(r64->value(u"040904b0"_s, u"comments"_s),
              u"Only in the English table"_s);

    const auto block32 = VersionResource::readBlock(fixture(u"version32.exe"_s));
    ASSERT_TRUE(block32);
    const auto r32 = VersionResource::parse(*block32);
    ASSERT_TRUE(r32);
    EXPECT_EQ(VersionNumberText(r32->fixedInfo(), 3), u"1.23"_s);
}

TEST(FileVersion, BlankNameAndRereading)
{
    QorFileVersion v(nullptr, fixture(u"version64.exe"_s));
    ASSERT_FALSE(v.CompanyName().isEmpty());
    v.setFileName(u"   "_s);
    EXPECT_TRUE(v.FileName().isEmpty());
    expectDefaults(v);

    // Surrounding blanks and tabs are trimmed from the name before it is stored and opened.
    v.setFileName(u"  "_s + fixture(u"version32.exe"_s) + u"\t"_s);
    EXPECT_EQ(v.FileName(), fixture(u"version32.exe"_s));
    EXPECT_EQ(v.CompanyName(), u"ZENTA Sistemas"_s);

    // Nothing of the previous file stays behind.
    v.setFileName(fixture(u"noresource64.exe"_s));
    expectDefaults(v);
    v.setFileName(u"/no/such/file.exe"_s);
    expectDefaults(v);

    const QorFileVersion fresh;
    expectDefaults(fresh);
    EXPECT_TRUE(fresh.FileName().isEmpty());
}

TEST(FileVersion, FileAgeIsTheLocalShortDateAndLongTime)
{
    const TempDir dir;
    const QString path = writeFile(dir, u"v.exe"_s, contents(fixture(u"version64.exe"_s)));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), QFileDevice::FileModificationTime));
    f.close();

    // The program's date format under any locale; a DOS date-time keeps the seconds in steps
    // of two.
    const QLocale saved;
    // The default locale is global to the process. The loop uses EXPECT, which does not leave the
    // test on a failure, so the saved locale is put back for the tests that follow.
    for (const QLocale &locale : {QLocale(QLocale::Portuguese, QLocale::Brazil), QLocale::c(),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        const QorFileVersion v(nullptr, path);
        // The odd second 9 is rounded down to 8.
        EXPECT_EQ(v.FileAge(), u"05/03/2024 14:07:08"_s) << locale.name().toStdString();
    }
    QLocale::setDefault(saved);
}

TEST(FileVersion, BrokenFilesGiveTheDefaults)
{
    const TempDir dir;
    const QByteArray pe = contents(fixture(u"version64.exe"_s));
    const QByteArray elf = contents(QString::fromUtf8(QOR_SAMPLE_EXE));
    auto patched = [](QByteArray data, qint64 at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            data[at + i] = char((value >> (8 * i)) & 0xFF);
        return data;
    };
    // Takes the low two bytes of the PE header offset. Going through quint8 stops a byte of 0x80
    // or more from being sign-extended.
    const quint32 peAt = quint32(quint8(pe[0x3C])) | quint32(quint8(pe[0x3D])) << 8;
    const qint64 optionalHeader = peAt + 24;
    // The optional header follows a 4-byte signature and a 20-byte file header. In PE32+ its data
    // directories start at 112, with 8 bytes each, and the resource entry is the third, hence +
    // 16.
    const qint64 resourceDirectory = optionalHeader + 112 + 16; // PE32+
    const QString key = u"VS_VERSION_INFO"_s;
    const qsizetype blockAt = pe.indexOf(QByteArray(reinterpret_cast<const char *>(key.utf16()), key.size() * 2));
    // With -1 the cut at blockAt + 100 would fall in the headers and no longer test a cut version
    // block.
    ASSERT_GT(blockAt, 0);
    const struct
    {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"empty file", QByteArray()},
        {"text file", QByteArray("Isto não é um executável.\n")},
        {"only a DOS signature", QByteArray("MZ")},
        {"PE cut in its headers", pe.left(300)},
        {"PE cut in its version block", pe.left(blockAt + 100)},
        {"ELF cut before its section headers", elf.left(elf.size() / 2)},
        {"PE header offset past the end", patched(pe, 0x3C, 0xFFFFFFF0u)},
        {"resource directory outside every section", patched(pe, resourceDirectory, 0x7FFFFFF0u)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QorFileVersion v(nullptr, writeFile(dir, QString::fromLatin1(c.name), c.data));
        expectDefaults(v);
    }
    const QorFileVersion directory(nullptr, dir.path());
    expectDefaults(directory);
#ifdef Q_OS_UNIX
    // Not even opened: a pipe would keep the reader waiting for a writer.
    const QString pipe = dir.file(u"pipe"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QorFileVersion fromPipe(nullptr, pipe);
    expectDefaults(fromPipe);
#endif
}

TEST(FileVersion, NoPrefixOfAFileReadsPastItsEnd)
{
    // Every cut of a real file either finds the whole block or nothing.
    for (const QString &path : {fixture(u"version64.exe"_s), fixture(u"version32.exe"_s),
                                QString::fromUtf8(QOR_SAMPLE_EXE)}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray data = contents(path);
        const std::optional<QByteArray> full = blockOf(data);
        ASSERT_TRUE(full);
        // Limits the work on large files: up to 8191 bytes each length is tried, while 1 MiB gives
        // a step of 256 and 4096 cuts.
        const qint64 step = std::max<qint64>(1, data.size() / 4096);
        for (qint64 n = 0; n < data.size(); n += step) {
            const std::optional<QByteArray> cut = blockOf(data.left(n));
            if (cut) {
                // A cut may still succeed when only bytes that the reader does not need are gone,
                // but it must never return a shortened block.
                ASSERT_EQ(*cut, *full) << "cut at " << n;
            }
        }
    }
}

TEST(FileVersion, RandomDamageNeverCrashes)
{
    // The fixed seed gives the same damage on each run, so a failure can be repeated.
    std::mt19937 random(20240305);
    for (const QString &path : {fixture(u"version64.exe"_s), fixture(u"version32.exe"_s)}) {
        const QByteArray data = contents(path);
        for (int round = 0; round < 3000; ++round) {
            QByteArray damaged = data;
            const int changes = 1 + int(random() % 4);
            for (int i = 0; i < changes; ++i)
                damaged[random() % damaged.size()] = char(random());
            if (const auto block = blockOf(damaged))
                VersionResource::parse(*block);
        }
    }
    // Changes in a whole file can miss the version block; damaging the block itself sends each of
    // these rounds straight into the parser.
    const QByteArray block = sampleBlock();
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = block;
        damaged[random() % damaged.size()] = char(random());
        if (const auto r = VersionResource::parse(damaged))
            r->value(u"041604E4"_s, u"CompanyName"_s);
    }
}

TEST(FileVersion, HandMadeElfFiles)
{
    const QByteArray block = sampleBlock();
    for (const bool is64 : {false, true}) {
        for (const bool big : {false, true}) {
            SCOPED_TRACE(std::string(is64 ? "64" : "32") + (big ? " big-endian" : " little-endian"));
            ElfBuilder b;
            b.is64 = is64;
            b.bigEndian = big;
            b.section = block;
            const QByteArray good = b.build();
            ASSERT_EQ(blockOf(good), block);

            // Patches a fresh copy, so the damages do not add up. The offsets were filled in by
            // build() above, and put() keeps the byte order of the file under test.
            auto with = [&](qint64 at, int width, quint64 value) {
                QByteArray d = good;
                b.put(d, at, width, value);
                return d;
            };
            const int word = b.wordSize();
            // Each entry breaks one field of a file that was just read correctly. The huge offsets
            // are chosen so that adding the table size wraps round: 0xFFFFFFF0 + 3 * 40 is 104 in
            // 32 bits, which would look like a valid end. Type 8 marks a section that occupies no
            // space in the file, and index 9 is beyond the three headers.
            const struct
            {
                const char *name;
                QByteArray data;
            } damaged[] = {
                {"section headers past the end", with(b.shoffAt, word, quint64(good.size()) - 8)},
                {"section headers at a huge offset", with(b.shoffAt, word, is64 ? ~quint64(0) - 16 : 0xFFFFFFF0u)},
                {"header entries too small", with(b.shentsizeAt, 2, 12)},
                {"name table index out of range", with(b.shstrndxAt, 2, 9)},
                {"section contents past the end", with(b.offsetAt(b.sectionHeaderAt), word, quint64(good.size()))},
                {"section longer than the file", with(b.sizeAt(b.sectionHeaderAt), word, 0xFFFFFFu)},
                {"section without contents", with(b.typeAt(b.sectionHeaderAt), 4, 8)},
                {"name outside the name table", with(b.sectionHeaderAt, 4, 0xFFFFu)},
                {"unknown class", [&] { QByteArray d = good; d[b.classAt] = 3; return d; }()},
            };
            for (const auto &d : damaged) {
                SCOPED_TRACE(d.name);
                EXPECT_FALSE(blockOf(d.data));
            }

            // A section count too large for the header lives in the null section's size.
            QByteArray extended = with(b.shnumAt, 2, 0);
            // A count of 0 in the file header sends the reader to header 0, whose size field then
            // holds the real count, 3.
            b.put(extended, b.sizeAt(b.firstHeaderAt), word, 3);
            EXPECT_EQ(blockOf(extended), block);
        }
    }

    // Another section name is not a version block.
    ElfBuilder other;
    other.section = block;
    // As long as ".qorver", so the layout is the same and only the name comparison can reject the
    // file.
    other.sectionName = ".qorvex";
    EXPECT_FALSE(blockOf(other.build()));
}

TEST(FileVersion, BlockWithoutTranslationGivesNothing)
{
    QByteArray block = sampleBlock();
    const QString key = u"Translation"_s;
    const QByteArray utf16(reinterpret_cast<const char *>(key.utf16()), key.size() * 2);
    const qsizetype at = block.indexOf(utf16);
    ASSERT_GE(at, 0);
    // Character 10 is the final n, at two bytes per UTF-16 character. The length stays the same,
    // so only the key is lost, not the block's structure. The strings are still there, yet without
    // a translation all properties stay at their defaults.
    block[at + 2 * 10] = 'z'; // "Translatioz"

    ElfBuilder b;
    b.section = block;
    const TempDir dir;
    const QorFileVersion v(nullptr, writeFile(dir, u"notranslation"_s, b.build()));
    expectDefaults(v);
}

TEST(VersionNumber, PartsAndStarPatterns)
{
    FixedFileInfo v5013;
    v5013.fileVersionMS = 5u << 16 | 0;
    v5013.fileVersionLS = 1u << 16 | 3;
    FixedFileInfo big;
    big.fileVersionMS = 65535u << 16 | 12;
    big.fileVersionLS = 300u << 16 | 40000;
    const struct
    {
        std::optional<FixedFileInfo> fixed;
        int parts;
        const char *expected;
    } cases[] = {
        {v5013, 0, ""},       {v5013, 1, "5"},          {v5013, 2, "5.0"},
        {v5013, 3, "5.01"},   {v5013, 4, "5.013"},      {v5013, 5, ""},
        {big, 4, "65535.1230040000"}, {big, -1, ""},
        {std::nullopt, 1, "*."}, {std::nullopt, 2, "*.*"}, {std::nullopt, 3, "*.**"},
        {std::nullopt, 4, "*.***"}, {std::nullopt, 0, ""}, {std::nullopt, 5, ""},
    };
    // Part counts outside 1 to 4 give an empty text. Without fixed information each part becomes a
    // star, and a single part keeps its dot: "*." where a known version gives "5".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.parts);
        EXPECT_EQ(VersionNumberText(c.fixed, c.parts), QString::fromLatin1(c.expected));
    }
}

TEST(VersionNumber, TheRunningProgramsOwnVersion)
{
    // This test program carries version 5.0.1.3 (see tests/fileinfo.cmake).
    EXPECT_EQ(VersionInfo(1), u"5"_s);
    EXPECT_EQ(VersionInfo(2), u"5.0"_s);
    EXPECT_EQ(VersionInfo(3), u"5.01"_s);
    EXPECT_EQ(VersionInfo(4), u"5.013"_s);
    EXPECT_EQ(VersionInfo(5), QString());
}

TEST(VersionBlockWriter, VersionTexts)
{
    using V = VersionBlockWriter::Version;
    // One to four numbers are accepted and missing ones become 0. A part has 16 bits, so 65535 is
    // the largest; empty parts and signs are refused, even a plus.
    const struct
    {
        const char *text;
        std::optional<V> expected;
    } cases[] = {
        {"5", V{5, 0, 0, 0}},      {"5.0.0", V{5, 0, 0, 0}}, {"1.2.3.4", V{1, 2, 3, 4}},
        {"65535.0", V{65535, 0, 0, 0}}, {"65536", std::nullopt}, {"1.2.3.4.5", std::nullopt},
        {"", std::nullopt},        {"5..0", std::nullopt},   {"a.b", std::nullopt},
        {"-1", std::nullopt},      {"+1", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromLatin1(c.text).toStdString());
        EXPECT_EQ(VersionBlockWriter::parseVersion(QString::fromLatin1(c.text)), c.expected);
    }
}

TEST(VersionBlockWriter, TextsThatDoNotFitAreRefused)
{
    VersionBlockWriter w;
    // Lengths in a version block are 16-bit byte counts. 40000 characters take 80000 bytes in
    // UTF-16 and cannot be recorded; the 30000 below take 60000 and leave room for the headers.
    w.addString(u"Comments"_s, QString(40000, u'x'));
    EXPECT_FALSE(w.block());

    VersionBlockWriter fits;
    fits.addString(u"Comments"_s, QString(30000, u'x'));
    const auto block = fits.block();
    ASSERT_TRUE(block);
    const auto r = VersionResource::parse(*block);
    ASSERT_TRUE(r);
    // No translation was set on this writer, so 041604E4 is also its default table.
    EXPECT_EQ(r->value(u"041604E4"_s, u"Comments"_s), QString(30000, u'x'));
}

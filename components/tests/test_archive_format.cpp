// What Backup writes, read back byte by byte: the layout other copies of the system restore.
#include "qor/BackupFile.h"
#include "test_archive_support.h"

#include "vireo/test/TestDatabase.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace archivetest;
using qor::TBackupFile;
using qor::TBackupMode;
using qor::TCompressionLevel;

namespace {

// Packs files made under a temporary directory and compares the parsed archive with exact bytes,
// block shapes and counts. Tests write sources through src(), set up archive and call pack() or
// BackupToStream; reported error codes gather in errors. The ArchiveProperties tests need no files
// and check the rules of the object itself.
class ArchiveFormat : public ::testing::Test
{
protected:
    ArchiveFormat()
    {
        archive.setOnError([this](TBackupFile &, qint32 code, const QString &) { errors << code; });
    }

    QString src(const QString &name) const { return dir.file(u"src/"_s + name); }
    // Lowers the whole path, directories included, since the temporary directory may have capitals
    // of its own.
    QString stored(const QString &name) const { return QDir::toNativeSeparators(src(name)).toLower(); }

    // Writes over the same copia.bks with each call. Nothing comes back if Backup refuses, hence
    // the ASSERT_TRUE before a caller looks inside.
    std::optional<ParsedArchive> pack(const QStringList &specs)
    {
        const QString bks = dir.file(u"copia.bks"_s);
        if (!archive.Backup(specs, bks))
            return std::nullopt;
        return parseArchive(readFile(bks));
    }

    vireo::test::TempDir dir;
    TBackupFile archive;
    QList<qint32> errors;
};

} // namespace

TEST_F(ArchiveFormat, HeaderEntryAndDateFollowTheLayout)
{
    // The odd second matters: the stored date counts in steps of two, so 37 / 2 = 18 is kept and
    // 18 * 2 = 36 comes back.
    const QDateTime when(QDate(2023, 5, 17), QTime(13, 45, 37));
    writeFile(src(u"Obra.XML"_s), QByteArrayLiteral("conteudo"), when);
    archive.setBackupTitle(u"Cópia de Março"_s);

    const auto a = pack({src(u"*.xml"_s)});
    ASSERT_TRUE(a);
    EXPECT_EQ(a->title, QByteArray("C\xF3pia de Mar\xE7o")); // Windows-1252, no terminator
    EXPECT_EQ(a->total, 8);
    EXPECT_EQ(a->count, 1);
    ASSERT_EQ(a->entries.size(), 1);
    // Full path in lower case; 37 seconds are stored as 36.
    EXPECT_EQ(a->entries[0].name, stored(u"Obra.XML"_s).toLatin1());
    EXPECT_EQ(a->entries[0].date, dosDate(2023, 5, 17, 13, 45, 36));
    EXPECT_EQ(a->entries[0].data(), QByteArrayLiteral("conteudo"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ArchiveFormat, FilesAreCutIntoBlocksOf16384Bytes)
{
    struct Case
    {
        const char *what;
        QByteArray data;
        TCompressionLevel level;
        QList<int> blocks; // input bytes per block, negative when stored as they are
    } cases[] = {
        {"empty file", {}, TCompressionLevel::clFastest, {}},
        {"one block", textDump(16384), TCompressionLevel::clFastest, {16384}},
        {"one byte more", textDump(16385), TCompressionLevel::clDefault, {16384, 1}},
        // A short last block is kept as a zlib stream even when that grew it: it fits the buffer.
        {"incompressible", randomBytes(40000, 7), TCompressionLevel::clMax, {-16384, -16384, 7232}},
        {"no compression", textDump(20000), TCompressionLevel::clNone, {-16384, 3616}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(src(u"f.dat"_s), c.data);
        archive.setCompressionLevel(c.level);
        const auto a = pack({src(u"f.dat"_s)});
        ASSERT_TRUE(a);
        ASSERT_EQ(a->entries.size(), 1);
        const ParsedEntry &e = a->entries[0];
        // Brings the parsed blocks into the notation of the table: the sign comes from the stored
        // length, the size from the expanded data. 40000 random bytes leave 40000 - 2 * 16384 =
        // 7232 for the last block.
        QList<int> shape;
        for (const ParsedBlock &b : e.blocks) {
            shape << (b.length < 0 ? -int(b.data.size()) : int(b.data.size()));
            EXPECT_LE(qAbs(b.length), 16384);
        }
        EXPECT_EQ(shape, c.blocks);
        EXPECT_EQ(e.data(), c.data);
    }
}

TEST_F(ArchiveFormat, CompressionRateCountsTheStoredBytes)
{
    writeFile(src(u"a.txt"_s), textDump(100000));
    const auto a = pack({src(u"a.txt"_s)});
    ASSERT_TRUE(a);
    // Besides its data a block costs the four bytes of its length, and four more are counted once
    // for the file. If written were 12000, the rate would be 100 - 1200000 / 100000 = 88; the
    // division drops any fraction, which rounds the rate up.
    qint64 written = 4;
    for (const ParsedBlock &b : a->entries[0].blocks)
        written += qAbs(b.length) + 4;
    EXPECT_EQ(archive.CompressionRate(), qint32(100 - written * 100 / 100000));
    EXPECT_GT(archive.CompressionRate(), 50);

    writeFile(src(u"vazio.txt"_s), {});
    ASSERT_TRUE(pack({src(u"vazio.txt"_s)}));
    EXPECT_EQ(archive.CompressionRate(), 0);
}

TEST_F(ArchiveFormat, FileListComesFirstWithPathDateAndSize)
{
    writeFile(src(u"a.xml"_s), QByteArray(10, 'a'), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 6)));
    writeFile(src(u"b.xml"_s), QByteArray(300, 'b'), QDateTime(QDate(2021, 12, 31), QTime(23, 59, 58)));
    archive.setSaveFileID(true);
    // TMPDIR is pointed at an empty directory of the test, so that anything the backup leaves
    // there can be seen. The variable belongs to the whole process: it is put back before an
    // ASSERT can end the test, and hadTmp keeps unset apart from empty.
    const QString tmp = dir.file(u"tmp"_s);
    QDir().mkpath(tmp);
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.toLocal8Bit());
    const auto a = pack({src(u"*.xml"_s)});
    if (hadTmp)
        qputenv("TMPDIR", oldTmp);
    else
        qunsetenv("TMPDIR");
    // The temporary file that held the list is gone.
    EXPECT_TRUE(QDir(tmp).isEmpty());
    ASSERT_TRUE(a);
    const QByteArray list = stored(u"a.xml"_s).toLatin1() + '\t'
                            + QByteArray::number(dosDate(2020, 1, 2, 3, 4, 6)) + "=10\r\n"
                            + stored(u"b.xml"_s).toLatin1() + '\t'
                            + QByteArray::number(dosDate(2021, 12, 31, 23, 59, 58)) + "=300\r\n";
    ASSERT_EQ(a->entries.size(), 3);
    EXPECT_EQ(a->entries[0].name, QByteArray("FILE:LIST"));
    EXPECT_EQ(a->entries[0].data(), list);
    // The list is an entry but not a counted file: three entries, count 2. Its bytes do go into
    // the total, on top of 10 + 300.
    EXPECT_EQ(a->count, 2);
    EXPECT_EQ(a->total, 310 + list.size());

    QStringList files;
    EXPECT_EQ(archive.GetArchiveTitle(dir.file(u"copia.bks"_s), &files), QString());
    EXPECT_EQ(files, QString::fromLatin1(list).split(u"\r\n"_s, Qt::SkipEmptyParts));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ArchiveFormat, StreamVariantWritesOneVolumeAndLeavesTheStreamOpen)
{
    writeFile(src(u"a.txt"_s), textDump(50000));
    // The limit does not survive the call: BackupToStream writes one volume and leaves MaxSize at
    // 0.
    archive.setMaxSize(100000);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(archive.BackupToStream({src(u"a.txt"_s)}, &out));
    EXPECT_EQ(archive.MaxSize(), 0);
    EXPECT_TRUE(out.isOpen());
    const auto a = parseArchive(out.data());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->entries[0].data(), textDump(50000));
    EXPECT_FALSE(archive.BackupToStream({}, nullptr));
}

TEST(ArchiveProperties, StartValuesAndTheirRules)
{
    TBackupFile a;
    EXPECT_EQ(a.Version(), u"5.00"_s);
    a.setVersion(u"1.0"_s);
    EXPECT_EQ(a.Version(), u"5.00"_s);
    EXPECT_EQ(a.BackupTitle(), QString());
    EXPECT_EQ(a.BackupMode(), TBackupMode::bmAll);
    EXPECT_EQ(a.CompressionLevel(), TCompressionLevel::clFastest);
    EXPECT_EQ(a.RestoreMode(), qor::TRestoreMode::rmAll);
    EXPECT_EQ(a.MaxSize(), 0);
    EXPECT_FALSE(a.SetArchiveFlag());
    EXPECT_FALSE(a.RestoreFullPath());
    EXPECT_FALSE(a.SaveFileID());
    EXPECT_FALSE(a.Busy());

    a.setBackupMode(TBackupMode::bmIncremental);
    // Incremental mode switches the archive flag on, and going back to bmAll does not switch it
    // off: the flag outlasts the mode that set it.
    EXPECT_TRUE(a.SetArchiveFlag());
    a.setBackupMode(TBackupMode::bmAll);
    EXPECT_TRUE(a.SetArchiveFlag());

    // Too small for one block: the writer would only open volume after volume.
    for (qint32 bad : {-1, 1, 16484, TBackupFile::MinimumMaxSize - 1})
        EXPECT_THROW(a.setMaxSize(bad), std::invalid_argument) << bad;
    // A refused value leaves the previous limit in place. MinimumMaxSize itself is accepted, and
    // so is 0, which means no limit.
    EXPECT_EQ(a.MaxSize(), 0);
    a.setMaxSize(TBackupFile::MinimumMaxSize);
    EXPECT_EQ(a.MaxSize(), TBackupFile::MinimumMaxSize);
    a.setMaxSize(0);
    EXPECT_EQ(a.MaxSize(), 0);
}

TEST(ArchiveProperties, VolumeNamesReplaceTheExtension)
{
    // The number is padded to three digits and replaces the extension of the file name. A dot in a
    // directory does not count: /a.b/copia has no extension, so .999 is appended.
    EXPECT_EQ(TBackupFile::VolumeFileName(u"/a/copia.bks"_s, 2), u"/a/copia.002"_s);
    EXPECT_EQ(TBackupFile::VolumeFileName(u"/a/copia.002"_s, 13), u"/a/copia.013"_s);
    EXPECT_EQ(TBackupFile::VolumeFileName(u"/a.b/copia"_s, 999), u"/a.b/copia.999"_s);
}

TEST(ArchiveProperties, ErrorsGoToTheEventWithTheirTexts)
{
    TBackupFile a;
    QList<QPair<qint32, QString>> got;
    // Codes 1 and 3 share a text, as do 2 and 4, so a handler that must tell them apart has to
    // look at the code.
    a.setOnError([&](TBackupFile &sender, qint32 code, const QString &text) {
        EXPECT_EQ(&sender, &a);
        got.append({code, text});
    });
    for (qint32 code = 1; code <= 7; ++code)
        a.MessageError(code);
    const QList<QPair<qint32, QString>> expected = {
        {1, u"Erro na leitura do arquivo"_s},
        {2, u"Erro na gravação do arquivo"_s},
        {3, u"Erro na leitura do arquivo"_s},
        {4, u"Erro na gravação do arquivo"_s},
        {5, u"Tipo de arquivo inválido"_s},
        {6, u"Erro na compressão"_s},
        {7, u"Errao na criação do arquivo temporário"_s},
    };
    EXPECT_EQ(got, expected);

    // Without the event, the box titled "Erro".
    a.setOnError({});
    QString boxTitle, boxText;
    // The hook is not tied to an object and captures two locals by reference. It is taken out
    // again before they go out of scope, or a later message would write through dangling
    // references.
    qor::ErrorReporter::setMessageBoxHook([&](const QString &t, const QString &x) {
        boxTitle = t;
        boxText = x;
    });
    a.MessageError(6);
    qor::ErrorReporter::setMessageBoxHook({});
    EXPECT_EQ(boxTitle, u"Erro"_s);
    EXPECT_EQ(boxText, u"Erro na compressão"_s);
}

// Damaged and hostile archives: every one is refused with an error, nothing is read past
// the data, and a good target file is never replaced.
#include "qor/BackupFile.h"
#include "test_archive_support.h"

#include "vireo/test/TestDatabase.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

using namespace archivetest;
using qor::TBackupFile;

namespace {

// Negating the smallest qint32 overflows, so a reader that flips the sign of a negative block
// length before checking its range goes wrong on this value.
constexpr qint32 kMinInt = std::numeric_limits<qint32>::min();
// Added to a read position, the largest qint32 overflows; a length has to be compared with what is
// left instead.
constexpr qint32 kMaxInt = std::numeric_limits<qint32>::max();

const QByteArray kName = "c:\\x\\a.txt";

// Three valid beginnings, each built on the one before: header, then entry, then signature. A case
// that starts from one of them gets the reader that far, so that it stumbles over the intended
// bytes and not over something earlier.
ArchiveBytes header() { return ArchiveBytes().header("t", 100, 1); }
ArchiveBytes entry() { return header().entry(kName, dosDate(2024, 1, 1, 0, 0, 0)); }
ArchiveBytes section() { return entry().signature(); }

struct Malformed
{
    const char *what;
    QByteArray bytes;
};

// Damage to the framing (lengths, signatures, missing ends) stands beside damage to the content
// (broken zlib data, names that lead elsewhere). Where the bytes contain a zero their length is
// given, since a plain literal would end at the zero. The volume cases are read as volume 1, whose
// one valid successor is NEXT:DISK002, 12 bytes long.
QList<Malformed> malformedArchives()
{
    // 10000 bytes fit in one block, so the stream is valid by itself and the cases that cut or
    // extend it fail for that reason alone.
    const QByteArray z = zlibStream(textDump(10000));
    return {
        {"empty file", {}},
        {"header cut short", ArchiveBytes().int32(1).raw("t").int32(5).bytes()},
        {"negative title length", ArchiveBytes().int32(-1).int32(0).int32(0).int32(0).bytes()},
        {"huge title length", ArchiveBytes().int32(kMaxInt).raw("abc").bytes()},
        {"smallest title length", ArchiveBytes().int32(kMinInt).raw("abcdefghijkl").bytes()},
        {"negative name length", header().int32(-5).raw("abcde").bytes()},
        {"huge name length", header().int32(kMaxInt).raw("c:\\x").bytes()},
        {"name past the end", header().int32(50).raw("c:\\x").bytes()},
        {"entry without its date", header().int32(qint32(kName.size())).raw(kName).bytes()},
        {"bad signature", entry().raw(QByteArray("EC3\0", 4)).compressedBlock("x").endOfSection().endOfArchive().bytes()},
        {"signature without its zero", entry().raw("EC2X").compressedBlock("x").endOfSection().endOfArchive().bytes()},
        {"block over 16384 bytes", section().int32(16385).raw(QByteArray(16385, 'x')).endOfSection().endOfArchive().bytes()},
        {"stored block over 16384 bytes", section().int32(-16385).raw(QByteArray(16385, 'x')).endOfSection().endOfArchive().bytes()},
        {"smallest block length", section().int32(kMinInt).raw(QByteArray(64, 'x')).endOfSection().endOfArchive().bytes()},
        {"largest block length", section().int32(kMaxInt).raw(QByteArray(64, 'x')).endOfSection().endOfArchive().bytes()},
        {"block past the end", section().int32(100).raw(z.left(10)).bytes()},
        {"stored block past the end", section().int32(-100).raw("0123456789").bytes()},
        {"block over 16384 bytes expanded", section().compressedBlock(QByteArray(20000, 'z')).endOfSection().endOfArchive().bytes()},
        {"block that is no zlib stream", section().int32(8).raw("garbage!").endOfSection().endOfArchive().bytes()},
        {"zlib stream cut short", section().int32(qint32(z.size() - 5)).raw(z.left(z.size() - 5)).endOfSection().endOfArchive().bytes()},
        {"zlib stream with bytes after it", section().int32(qint32(z.size() + 2)).raw(z + "xx").endOfSection().endOfArchive().bytes()},
        {"section without its end", section().compressedBlock("abc").bytes()},
        {"archive without its end", section().compressedBlock("abc").endOfSection().bytes()},
        {"volume change to a later volume", section().compressedBlock("abc").endOfSection().int32(12).raw("NEXT:DISK005").bytes()},
        {"volume change to the same volume", section().compressedBlock("abc").endOfSection().int32(12).raw("NEXT:DISK001").bytes()},
        {"volume change with a short name", section().compressedBlock("abc").endOfSection().int32(11).raw("NEXT:DISK02").bytes()},
        {"volume change without digits", section().compressedBlock("abc").endOfSection().int32(12).raw("NEXT:DISKabc").bytes()},
        {"name that climbs out", header().entry("c:\\x\\..", 0).signature().compressedBlock("abc").endOfSection().endOfArchive().bytes()},
        {"name with a zero byte", header().entry(QByteArray("c:\\x\\a\0b.txt", 12), 0).signature().compressedBlock("abc").endOfSection().endOfArchive().bytes()},
        {"name without a file name", header().entry("c:\\x\\", 0).signature().compressedBlock("abc").endOfSection().endOfArchive().bytes()},
    };
}

// A device that cannot tell its size, as a pipe.
class SequentialBuffer : public QBuffer
{
public:
    using QBuffer::QBuffer;
    // The data still comes from the buffer. A reader that asks cannot check a length against the
    // remaining size and has to notice the end while reading.
    bool isSequential() const override { return true; }
};

// One archive object serves a whole test, so a refusal that left it busy would show in the next
// round. The codes in errors pile up until a test clears them.
class ArchiveMalformed : public ::testing::Test
{
protected:
    ArchiveMalformed()
    {
        archive.setOnError([this](TBackupFile &, qint32 code, const QString &) { errors << code; });
    }

    QString out(const QString &name = {}) const { return dir.file(u"out/"_s + name); }
    QString bks() const { return dir.file(u"copia.bks"_s); }

    vireo::test::TempDir dir;
    TBackupFile archive;
    QList<qint32> errors;
};

} // namespace

TEST_F(ArchiveMalformed, EveryDamagedArchiveIsRefused)
{
    for (const Malformed &m : malformedArchives()) {
        SCOPED_TRACE(m.what);
        writeFile(bks(), m.bytes);
        // kName is restored to this very file, so a restore that opened it for writing before the
        // data proved good would lose these bytes.
        writeFile(out(u"a.txt"_s), "the good one");
        errors.clear();
        bool restored = false;
        // Restore refuses in two ways: it returns false after reporting a code, or it throws
        // EBackupFileError. In the second case restored keeps its false.
        try {
            restored = archive.Restore(bks(), out());
            EXPECT_FALSE(errors.isEmpty()); // a refusal without an exception carries a code
        } catch (const qor::EBackupFileError &e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
        EXPECT_FALSE(restored);
        EXPECT_FALSE(archive.Busy());
        EXPECT_EQ(readFile(out(u"a.txt"_s)), QByteArray("the good one"));
        // Hidden files are listed too, so a temporary left by the refused restore would be found.
        EXPECT_EQ(QDir(out()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{u"a.txt"_s});

        for (bool sequential : {false, true}) {
            SCOPED_TRACE(sequential ? "sequential stream" : "stream");
            // QBuffer works on the array it is given, not on a copy; the array is declared first
            // and so outlives the stream. RestoreFromStream is called without a catch: it has to
            // answer these archives with false, and an exception would fail the test.
            QByteArray bytes = m.bytes;
            std::unique_ptr<QBuffer> stream = sequential ? std::make_unique<SequentialBuffer>(&bytes) : std::make_unique<QBuffer>(&bytes);
            stream->open(QIODevice::ReadOnly);
            EXPECT_FALSE(archive.RestoreFromStream(stream.get(), out()));
            EXPECT_EQ(readFile(out(u"a.txt"_s)), QByteArray("the good one"));
        }
    }
}

TEST_F(ArchiveMalformed, ADamagedFileListGivesNoTitle)
{
    const QByteArray list = "c:\\x\\a.txt\t0=1\r\n";
    const QByteArray z = zlibStream(list);
    struct Case
    {
        const char *what;
        QByteArray bytes;
        // Code 5 goes with damage to the layout, such as a wrong signature or a length the data
        // cannot meet; code 6 with a block of acceptable length that does not decompress.
        qint32 code;
    } cases[] = {
        {"bad signature", header().entry("FILE:LIST", 0).raw("EC2X").compressedBlock(list).endOfSection().bytes(), 5},
        {"cut short", header().entry("FILE:LIST", 0).signature().int32(qint32(z.size())).raw(z.left(3)).bytes(), 5},
        {"block over 16384 bytes", header().entry("FILE:LIST", 0).signature().int32(20000).raw(QByteArray(20000, 'x')).bytes(), 5},
        {"no zlib stream", header().entry("FILE:LIST", 0).signature().int32(4).raw("abcd").endOfSection().bytes(), 6},
        {"negative name length", header().int32(-1).bytes(), 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(bks(), c.bytes);
        errors.clear();
        QStringList files{u"stale"_s};
        // The title t is intact in these archives, yet it is withheld once the list that was asked
        // for cannot be read.
        EXPECT_EQ(archive.GetArchiveTitle(bks(), &files), QString());
        EXPECT_EQ(errors, QList<qint32>{c.code});
    }
    // Without a list to fill, the file list is not read.
    writeFile(bks(), cases[0].bytes);
    errors.clear();
    EXPECT_EQ(archive.GetArchiveTitle(bks()), u"t"_s);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ArchiveMalformed, AStoredPathThatClimbsIsRefusedAlsoWithoutATargetDirectory)
{
    // Restored to the stored paths themselves: a writer never stores ".." (names are full
    // paths as collected), so such a name is damage or an attempt to write elsewhere.
    ASSERT_TRUE(QDir().mkpath(dir.file(u"sub"_s)));
    // The directory sub has to exist for this path to resolve to a writable place; without it the
    // restore could fail for want of a directory and prove nothing.
    const QString climbing = dir.file(u"sub/../fora.txt"_s);
    writeFile(bks(), header().entry(QDir::toNativeSeparators(climbing).toUtf8(), 0).signature().compressedBlock("abc").endOfSection().endOfArchive().bytes());
    EXPECT_FALSE(archive.Restore(bks(), QString()));
    EXPECT_EQ(errors, QList<qint32>{TBackupFile::ErrReadFile});
    // This is where sub/.. leads: beside sub, not inside it.
    EXPECT_FALSE(QFileInfo::exists(dir.file(u"fora.txt"_s)));
}

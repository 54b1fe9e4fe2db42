// Files packed while they are written make the same archive as files packed afterwards.
#include "qor/BackupFile.h"
#include "qor/PackedFile.h"
#include "test_archive_support.h"

#include "vireo/test/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

using namespace Qt::StringLiterals;

using namespace archivetest;
using qor::PackedFile;
using qor::TBackupFile;
using qor::TCompressionLevel;

namespace {

// Repeats numbered rows until size is reached and cuts the last one short. The same size gives the
// same bytes on every call, so tests compare with a fresh text(40000) instead of keeping a copy.
// Size 0 gives an empty array.
QByteArray text(int size)
{
    QByteArray b;
    for (int i = 0; b.size() < size; ++i)
        b += "<ROW ID_OBRA=\"" + QByteArray::number(i) + "\" NM_OBRA=\"Resid\xEAncia n\xBA " + QByteArray::number(i % 97)
             + "\"/>";
    return b.left(size);
}

// Writes data in pieces of the given size (the last one shorter).
void writeInPieces(PackedFile &f, const QByteArray &data, qsizetype piece)
{
    // In a helper an ASSERT ends the helper alone, and the calling test runs on. Empty data makes
    // no write at all, just open and close; 10 bytes in pieces of 4 would be written as 4, 4 and
    // 2.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << f.failure().toStdString();
    for (qsizetype at = 0; at < data.size(); at += piece)
        ASSERT_EQ(f.write(data.mid(at, piece)), std::min(piece, data.size() - at));
    f.close();
    ASSERT_EQ(f.failure(), QString());
}

// Every file of an archive set, in volume order.
QList<QByteArray> volumesOf(const QString &archive)
{
    // Stops at the first number that is missing, so a gap would hide the volumes after it.
    QList<QByteArray> out{readFile(archive)};
    for (int v = 2; QFileInfo::exists(TBackupFile::VolumeFileName(archive, v)); ++v)
        out << readFile(TBackupFile::VolumeFileName(archive, v));
    return out;
}

} // namespace

TEST(PackedFile, MakesTheSameArchiveAsPackingTheFilesAfterwards)
{
    // Sizes sit on and around the block limit of 16384. In the last one the second block, bytes
    // 16384 to 32767, begins as text and turns random at 20000, so data that shrinks and data that
    // does not meet in one block.
    const QList<QByteArray> contents{
        {}, "x", text(16384), text(16385), text(3 * 16384 + 77), randomBytes(70000, 5),
        text(20000) + randomBytes(40000, 6) + text(30000),
    };
    struct Case
    {
        TCompressionLevel level;
        qsizetype piece;
        qint32 maxSize;
    };
    // The piece size must not show in the result: 65536 spans four blocks, 16384 is exactly one, 7
    // and 1000 do not divide it. The last case adds a volume limit.
    for (const Case c : {Case{TCompressionLevel::clDefault, 65536, 0}, Case{TCompressionLevel::clDefault, 1000, 0},
                         Case{TCompressionLevel::clFastest, 16384, 0}, Case{TCompressionLevel::clNone, 7, 0},
                         Case{TCompressionLevel::clMax, 50000, 0},
                         Case{TCompressionLevel::clDefault, 4096, TBackupFile::MinimumMaxSize + 20000}}) {
        SCOPED_TRACE(testing::Message() << "level " << int(c.level) << ", pieces of " << c.piece << ", volumes of "
                                        << c.maxSize);
        vireo::test::TempDir dir;
        // Held by pointer, so that growing the vector moves no PackedFile.
        std::vector<std::unique_ptr<PackedFile>> packed;
        QStringList files;
        for (qsizetype i = 0; i < contents.size(); ++i) {
            files << dir.file(u"tabela%1.xml"_s.arg(i));
            packed.push_back(std::make_unique<PackedFile>(files.last(), c.level));
            writeInPieces(*packed.back(), contents[i], c.piece);
            ASSERT_EQ(readFile(files.last()), contents[i]);
        }
        // Both runs get the same settings, files and dates and differ in usePacked alone. The
        // empty OnNeedDisk handler lets the writer go on to the next volume without a prompt.
        const auto backup = [&](const QString &name, bool usePacked) {
            TBackupFile archive;
            archive.setCompressionLevel(c.level);
            archive.setSaveFileID(true);
            archive.setBackupTitle(u"Backup do VireoPref - título"_s);
            archive.setMaxSize(c.maxSize);
            archive.setOnNeedDisk([](TBackupFile &, quint16, bool &) {});
            if (usePacked)
                for (const auto &p : packed)
                    archive.usePacked(*p);
            EXPECT_TRUE(archive.Backup(files, dir.file(name)));
            return volumesOf(dir.file(name));
        };
        const QList<QByteArray> fromBlocks = backup(u"blocos.bks"_s, true);
        EXPECT_EQ(fromBlocks, backup(u"arquivos.bks"_s, false));
        // Makes sure that the limit really split the archive, and that without one it stayed
        // whole.
        EXPECT_EQ(fromBlocks.size() > 1, c.maxSize > 0);
    }
}

// The blocks stand for the file only while the file is the one they were packed from.
TEST(PackedFile, AFileChangedSinceIsPackedAnew)
{
    vireo::test::TempDir dir;
    const QString file = dir.file(u"obra.xml"_s);
    PackedFile packed(file, TCompressionLevel::clDefault);
    writeInPieces(packed, text(40000), 10000);
    // The replacements below keep the length of 40000 bytes, so the size does not give the change
    // away and the date decides: put back to written, the blocks count as current; five seconds
    // later, they do not.
    const QDateTime written = QFileInfo(file).lastModified();
    const auto archived = [&] {
        TBackupFile archive;
        archive.setCompressionLevel(TCompressionLevel::clDefault);
        archive.usePacked(packed);
        EXPECT_TRUE(archive.Backup({file}, dir.file(u"copia.bks"_s)));
        const auto a = parseArchive(readFile(dir.file(u"copia.bks"_s)));
        return a ? a->entries.value(0).data() : QByteArray();
    };

    // Changed with its time put back: what is archived are the blocks, as written.
    writeFile(file, text(40000).replace("ID_OBRA", "id_obra"), written);
    EXPECT_EQ(archived(), text(40000));
    // Changed for real: the file as it is now.
    writeFile(file, text(40000).replace("ID_OBRA", "ID_ALVA"), written.addSecs(5));
    EXPECT_EQ(archived(), text(40000).replace("ID_OBRA", "ID_ALVA"));
    // Another compression level packs the file itself.
    writeFile(file, text(40000).replace("ID_OBRA", "id_obra"), written);
    // The date is the old one again, so the blocks would pass for current; it is the level,
    // clFastest against clDefault, that rules them out.
    TBackupFile fastest;
    fastest.setCompressionLevel(TCompressionLevel::clFastest);
    fastest.usePacked(packed);
    ASSERT_TRUE(fastest.Backup({file}, dir.file(u"rapida.bks"_s)));
    EXPECT_EQ(parseArchive(readFile(dir.file(u"rapida.bks"_s)))->entries.value(0).data(),
              text(40000).replace("ID_OBRA", "id_obra"));
}

TEST(PackedFile, AFileThatCannotBeWrittenSaysWhy)
{
    vireo::test::TempDir dir;
    PackedFile packed(dir.file(u"falta/obra.xml"_s), TCompressionLevel::clDefault);
    EXPECT_FALSE(packed.open(QIODevice::WriteOnly));
    EXPECT_TRUE(packed.failure().contains(u"falta/obra.xml"_s)) << packed.failure().toStdString();
    EXPECT_EQ(packed.write("abc"), -1);
}

#ifdef Q_OS_UNIX
// A write that fails half-way (here: past the largest file size the process may write) ends
// the writing with the reason, and the blocks are never used.
TEST(PackedFile, AWriteThatFailsHalfWayIsReported)
{
    vireo::test::TempDir dir;
    const QString file = dir.file(u"obra.xml"_s);
    PackedFile packed(file, TCompressionLevel::clDefault);
    ASSERT_TRUE(packed.open(QIODevice::WriteOnly));
    struct rlimit antes {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
    // Going past the limit raises SIGXFSZ, which ends the process by default; ignored, it lets the
    // write fail with an error instead. Only the soft limit is lowered, in a copy of the old
    // values, so it can be raised again.
    const auto sinal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limite = antes;
    limite.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    const QByteArray dados = randomBytes(400000, 9);
    bool recusou = false;
    // Five pieces of 20000 fill the limit of 100000 exactly. Buffering may delay the refusal, so
    // the loop goes on until a write returns a negative value or the data runs out.
    for (qsizetype at = 0; at < dados.size() && !recusou; at += 20000)
        recusou = packed.write(dados.mid(at, 20000)) < 0;
    // Closed while the limit still holds, so bytes left in a buffer meet it too. The limit is then
    // lifted before the backup below, which writes a file of its own.
    packed.close();
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, sinal);
    EXPECT_TRUE(packed.failure().contains(u"obra.xml"_s)) << packed.failure().toStdString();

    // The archive takes the file as it is on disk, not the blocks.
    TBackupFile archive;
    archive.setCompressionLevel(TCompressionLevel::clDefault);
    archive.usePacked(packed);
    ASSERT_TRUE(archive.Backup({file}, dir.file(u"copia.bks"_s)));
    EXPECT_EQ(parseArchive(readFile(dir.file(u"copia.bks"_s)))->entries.value(0).data(), readFile(file));
}
#endif

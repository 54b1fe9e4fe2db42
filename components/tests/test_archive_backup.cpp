// Which files a backup takes, and what a backup that does not complete leaves behind.
#include "qor/BackupFile.h"
#include "test_archive_support.h"

#include "vireo/test/TestDatabase.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace archivetest;
using qor::TBackupFile;
using qor::TBackupMode;

namespace {

// Gives each test its own folder and archive object. Error codes are collected in errors, so a
// test can check both that a failure was reported and that a stop or a good run reported none.
class ArchiveBackup : public ::testing::Test
{
protected:
    ArchiveBackup()
    {
        archive.setOnError([this](TBackupFile &, qint32 code, const QString &) { errors << code; });
    }

    QString src(const QString &name = {}) const { return dir.file(u"src/"_s + name); }
    // The form in which the archive holds a name: full path with native separators, in lower case,
    // as Latin-1.
    QByteArray stored(const QString &name) const { return QDir::toNativeSeparators(src(name)).toLower().toLatin1(); }
    QString bks() const { return dir.file(u"copia.bks"_s); }

    // The stored names of a backup of specs, or nothing when it failed.
    std::optional<QList<QByteArray>> names(const QStringList &specs, const QString &archiveName = {})
    {
        const QString name = archiveName.isEmpty() ? bks() : archiveName;
        if (!archive.Backup(specs, name))
            return std::nullopt;
        // Reads the archive back with the test's own parser, so the names come from the bytes on
        // disk and not from what TBackupFile reports.
        const auto a = parseArchive(readFile(name));
        if (!a)
            return std::nullopt;
        QList<QByteArray> out;
        for (const ParsedEntry &e : a->entries)
            out << e.name;
        return out;
    }

    // Declared before archive, so the folder outlives the object that works in it.
    vireo::test::TempDir dir;
    TBackupFile archive;
    QList<qint32> errors;
};

} // namespace

TEST_F(ArchiveBackup, CollectsByMaskWithSubdirectoriesFirst)
{
    // Each file holds its own path as content. The mix of upper case, a leading dot and two levels
    // of folders serves the cases below.
    for (const char *f : {"a.xml", "B.XML", "c.txt", ".oculto.xml", "sub1/d.xml", "sub1/deep/e.xml", "sub2/f.xml", "sub2/g.txt"})
        writeFile(src(QString::fromLatin1(f)), QByteArray(f));

    struct Case
    {
        const char *what;
        QStringList specs;
        QStringList expected;
    } cases[] = {
        {"mask in either case, hidden files too", {src(u"*.XML"_s)}, {u".oculto.xml"_s, u"a.xml"_s, u"b.xml"_s}},
        {"recursive, deeper files first",
         {src(u"*.xml /s"_s)},
         {u"sub1/deep/e.xml"_s, u"sub1/d.xml"_s, u"sub2/f.xml"_s, u".oculto.xml"_s, u"a.xml"_s, u"b.xml"_s}},
        {"the switch in capitals", {src(u"sub2/*.* /S"_s)}, {u"sub2/f.xml"_s, u"sub2/g.txt"_s}},
        {"a file named in two lines is taken once", {src(u"c.txt"_s), src(u"*.txt"_s)}, {u"c.txt"_s}},
        {"a bare file name", {src(u"sub1/d.xml"_s)}, {u"sub1/d.xml"_s}},
        {"nothing matches", {src(u"*.gdb"_s)}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<QByteArray> expected;
        for (const QString &e : c.expected)
            expected << stored(e);
        // Lists are compared in order, so this also checks that deeper folders come first. For the
        // mask without a match the expected value is an empty list: the backup has to succeed and
        // write an archive without entries, as a failure would give no list.
        EXPECT_EQ(names(c.specs), expected);
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ArchiveBackup, SlashSInsideAPathIsADirectory)
{
    writeFile(src(u"s/x.xml"_s), "x");
    writeFile(src(u"s/deep/y.xml"_s), "y");
    // The path contains "/s" with no blank before it, so it must not switch on recursion; y.xml in
    // the deeper folder would appear if it did.
    EXPECT_EQ(names({src(u"s/*.xml"_s)}), QList<QByteArray>{stored(u"s/x.xml"_s)});
}

TEST_F(ArchiveBackup, TheArchiveItselfIsNotStored)
{
    writeFile(src(u"a.txt"_s), "a");
    const QString inside = src(u"copia.bks"_s);
    // The old archive exists before the run and matches the mask, so it would be packed if it were
    // not left out by name.
    writeFile(inside, "an earlier copy");
    EXPECT_EQ(names({src(u"*.*"_s)}, inside), QList<QByteArray>{stored(u"a.txt"_s)});
}

TEST_F(ArchiveBackup, IncrementalRunsTakeOnlyChangedFiles)
{
    writeFile(src(u"a.xml"_s), "a");
    writeFile(src(u"b.xml"_s), "b");
    const QStringList spec = {src(u"*.xml"_s)};

    // A full backup without SetArchiveFlag leaves the flags alone.
    ASSERT_TRUE(names(spec));
    archive.setBackupMode(TBackupMode::bmIncremental);
    // Both files are still marked as changed, so the first incremental run takes them and clears
    // the marks.
    EXPECT_EQ(names(spec), (QList<QByteArray>{stored(u"a.xml"_s), stored(u"b.xml"_s)}));

    // Nothing changed: no entries, still a whole archive.
    EXPECT_EQ(names(spec), QList<QByteArray>{});
    const QString out = dir.file(u"out"_s);
    // An archive without entries must restore as a success with no files done.
    EXPECT_TRUE(archive.Restore(bks(), out));
    EXPECT_EQ(archive.FilesDone(), 0);

    // Writing the file marks it again. The run after that finds nothing, since the one before has
    // cleared the mark.
    writeFile(src(u"b.xml"_s), "b changed");
    EXPECT_EQ(names(spec), QList<QByteArray>{stored(u"b.xml"_s)});
    EXPECT_EQ(names(spec), QList<QByteArray>{});
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ArchiveBackup, AStoppedIncrementalRunKeepsTheFilesForTheNext)
{
    writeFile(src(u"a.xml"_s), textDump(100000));
    archive.setBackupMode(TBackupMode::bmIncremental);
    archive.setOnProgress([](TBackupFile &a, const QString &name, int, bool &) {
        // The name is empty in the opening and closing calls, so the stop comes while a file is
        // being packed.
        if (!name.isEmpty())
            a.Stop();
    });
    EXPECT_FALSE(archive.Backup({src(u"*.xml"_s)}, bks()));
    // Without this the second run would be stopped as well. It must still find a.xml, which shows
    // that the stopped run did not clear its mark.
    archive.setOnProgress({});
    EXPECT_EQ(names({src(u"*.xml"_s)}), QList<QByteArray>{stored(u"a.xml"_s)});
}

TEST_F(ArchiveBackup, AnUnfinishedBackupLeavesThePreviousArchiveInPlace)
{
    writeFile(src(u"a.xml"_s), textDump(200000));
    ASSERT_TRUE(archive.Backup({src(u"a.xml"_s)}, bks()));
    const QByteArray good = readFile(bks());

    // New content that packs differently, so the comparison with good would notice an archive that
    // had been replaced.
    writeFile(src(u"a.xml"_s), randomBytes(200000, 3));
    int calls = 0;
    archive.setOnProgress([&](TBackupFile &, const QString &, int, bool &go) {
        // The first call only opens the run; by the fourth, packing is under way. Clearing go ends
        // the run without an error code.
        if (++calls == 4)
            go = false;
    });
    EXPECT_FALSE(archive.Backup({src(u"a.xml"_s)}, bks()));
    EXPECT_FALSE(archive.Busy());
    EXPECT_EQ(readFile(bks()), good);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"copia.bks"_s});
    EXPECT_TRUE(errors.isEmpty()); // a stop is no error
}

TEST_F(ArchiveBackup, NamesThatDifferOnlyByCaseAreRefused)
{
#ifdef Q_OS_WIN
    // Elsewhere the two names below would be one and the same file.
    GTEST_SKIP() << "needs a case-sensitive file system";
#endif
    // Names are stored in lower case, so both files would become a.txt in the archive and one
    // would overwrite the other on restore.
    writeFile(src(u"A.txt"_s), "upper");
    writeFile(src(u"a.txt"_s), "lower");
    try {
        archive.Backup({src(u"*.txt"_s)}, bks());
        ADD_FAILURE() << "packed both";
    } catch (const qor::EBackupFileError &e) {
        // This clash is thrown, not sent to the error callback, and the message has to name both
        // files in their original case.
        EXPECT_TRUE(e.message().contains(src(u"A.txt"_s))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(src(u"a.txt"_s))) << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(bks()));
    // The exception must not leave the object marked as busy, as it is used again below.
    EXPECT_FALSE(archive.Busy());

    // Storing names only, one name in two folders is the same clash.
    writeFile(src(u"x/d.txt"_s), "one");
    writeFile(src(u"y/D.txt"_s), "two");
    // Without their folders, x/d.txt and y/D.txt are both stored as d.txt.
    archive.setStoreFileNamesOnly(true);
    EXPECT_THROW(archive.Backup({src(u"x/*.txt"_s), src(u"y/*.txt"_s)}, bks()), qor::EBackupFileError);
    EXPECT_FALSE(QFileInfo::exists(bks()));
}

TEST_F(ArchiveBackup, AnArchiveThatCannotBeCreatedIsCode4)
{
    writeFile(src(u"a.xml"_s), "a");
    QString text;
    // Takes the place of the fixture's handler, so it has to record the code itself besides
    // keeping the text.
    archive.setOnError([&](TBackupFile &, qint32 code, const QString &t) { errors << code; text = t; });
    EXPECT_FALSE(archive.Backup({src(u"a.xml"_s)}, dir.file(u"missing/copia.bks"_s)));
    EXPECT_EQ(errors, QList<qint32>{4});
    // The archive's own name and the folder that is missing, not a hidden temporary's name.
    EXPECT_TRUE(text.endsWith(u"criar %1: a pasta %2 não existe"_s.arg(dir.file(u"missing/copia.bks"_s),
                                                                      dir.file(u"missing"_s))))
        << text.toStdString();
    EXPECT_FALSE(archive.Busy());
}

TEST_F(ArchiveBackup, ProgressRunsFromZeroTo100WhileBusy)
{
    writeFile(src(u"a.dat"_s), randomBytes(50000, 1));
    writeFile(src(u"b.dat"_s), randomBytes(50000, 2));
    QList<QPair<QString, int>> calls;
    archive.setOnProgress([&](TBackupFile &a, const QString &name, int percent, bool &) {
        EXPECT_TRUE(a.Busy());
        calls.append({name, percent});
    });
    ASSERT_TRUE(archive.Backup({src(u"*.dat"_s)}, bks()));
    // At least the opening call, one for a file and the closing call; the indexes below rely on
    // it.
    ASSERT_GE(calls.size(), 3);
    EXPECT_EQ(calls.first(), qMakePair(QString(), 0));
    EXPECT_EQ(calls.last(), qMakePair(QString(), 100));
    // Calls during packing carry the stored name, not the path as it is on disk.
    EXPECT_EQ(calls[1].first, QString::fromLatin1(stored(u"a.dat"_s)));
    // Starts at 2 to compare with the first named call and leaves out the closing one. The
    // percentage may stand still but not fall.
    for (qsizetype i = 2; i + 1 < calls.size(); ++i)
        EXPECT_GE(calls[i].second, calls[i - 1].second);
    // The last named call has already reached 100 before the closing call repeats it without a
    // name.
    EXPECT_EQ(calls[calls.size() - 2].second, 100);
    EXPECT_FALSE(archive.Busy());
}

TEST_F(ArchiveBackup, ABackupNeedingMoreThan999VolumesFails)
{
    // At the smallest volume size each volume after the first holds one block.
    writeFile(src(u"zeros.bin"_s), QByteArray(999 * 16384 + 1, '\0'));
    archive.setMaxSize(TBackupFile::MinimumMaxSize);
    int lastDisk = 0;
    // Notes the number and leaves the flag as it came, so the run goes on to the next volume.
    archive.setOnNeedDisk([&](TBackupFile &, quint16 disk, bool &) { lastDisk = disk; });
    EXPECT_FALSE(archive.Backup({src(u"zeros.bin"_s)}, bks()));
    // Volume 999 is still asked for, but a thousandth never is; the run ends with the same code as
    // an archive that cannot be created.
    EXPECT_EQ(lastDisk, 999);
    EXPECT_EQ(errors, QList<qint32>{4});
}

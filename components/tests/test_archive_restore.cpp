// Restoring: round trips, archives built by hand as other copies of the system write them,
// restore modes, volumes, and what a restore that fails leaves behind.
#include "qor/BackupFile.h"
#include "test_archive_support.h"

#include "vireo/test/TestDatabase.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

using namespace archivetest;
using qor::TBackupFile;
using qor::TRestoreMode;

namespace {

// Backs up generated files, or writes archive bytes by hand, restores them below out() and checks
// contents, dates, counts and leftovers. The same archive object serves both directions, so
// settings such as MaxSize and the event handlers stay in force from the backup to the restore
// unless a test resets them. src() and out() without a name give the directories themselves.
class ArchiveRestore : public ::testing::Test
{
protected:
    ArchiveRestore()
    {
        archive.setOnError([this](TBackupFile &, qint32 code, const QString &) { errors << code; });
    }

    QString src(const QString &name = {}) const { return dir.file(u"src/"_s + name); }
    QString out(const QString &name = {}) const { return dir.file(u"out/"_s + name); }
    QString bks() const { return dir.file(u"copia.bks"_s); }
    QString writeArchive(const QByteArray &bytes) const
    {
        writeFile(bks(), bytes);
        return bks();
    }
    // Hidden files are included and directories are not, so a forgotten temporary in out() shows
    // up in the comparison.
    QStringList outFiles() const
    {
        return QDir(out()).entryList(QDir::Files | QDir::Hidden);
    }

    vireo::test::TempDir dir;
    TBackupFile archive;
    QList<qint32> errors;
};

// Full minutes survive the two-second steps of the stored date, so restored times can be compared
// for equality.
const QDateTime kStored(QDate(2024, 3, 10), QTime(10, 0, 0));

} // namespace

TEST_F(ArchiveRestore, RoundTripKeepsBytesAndDates)
{
    const struct
    {
        const char *name;
        QByteArray data;
    } files[] = {
        {"vazio.txt", {}},
        {"bloco.txt", textDump(16384)},
        {"bloco1.txt", textDump(16385)},
        {"aleatorio.bin", randomBytes(70000, 11)},
        {"grande.xml", textDump(300000)},
    };
    for (const auto &f : files)
        writeFile(src(QString::fromLatin1(f.name)), f.data, kStored);
    archive.setSaveFileID(true);
    ASSERT_TRUE(archive.Backup({src(u"*.*"_s)}, bks()));

    QList<QString> restored;
    // The event comes while the restored file is still open.
    archive.setOnFileRestored([&](TBackupFile &, QString &name, QFileDevice &stream) {
        EXPECT_TRUE(stream.isOpen());
        restored << QFileInfo(name).fileName();
    });
    ASSERT_TRUE(archive.Restore(bks(), out()));
    EXPECT_EQ(archive.FilesDone(), 5);
    EXPECT_EQ(restored.size(), 5); // not the file list
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(readFile(out(QString::fromLatin1(f.name))), f.data);
        EXPECT_EQ(QFileInfo(out(QString::fromLatin1(f.name))).lastModified(), kStored);
    }
    EXPECT_TRUE(errors.isEmpty());
    // Only the restored files, no leftovers of the writing.
    EXPECT_EQ(outFiles().size(), 5);
}

TEST_F(ArchiveRestore, ReadsArchivesMadeOnWindows)
{
    // As the existing copies are laid out: Windows paths in Windows-1252, compressed and
    // stored blocks, a file list first.
    const QByteArray obra = textDump(20000);
    const QByteArray bin = randomBytes(300, 5);
    const QByteArray list = "c:\\vireo\\obra.xml\t1480871680=20000\r\nc:\\vireo\\a\xE7\xE3o.bin\t1480871680=300\r\n";
    ArchiveBytes a;
    a.header("Backup do VireoPref - 12345678000195", 20300 + list.size(), 2)
        .entry("FILE:LIST", dosDate(2024, 1, 1, 8, 0, 0))
        .signature().compressedBlock(list).endOfSection()
        .entry("c:\\vireo\\obra.xml", dosDate(2024, 3, 10, 10, 0, 0))
        .signature().compressedBlock(obra.left(16384)).compressedBlock(obra.mid(16384)).endOfSection()
        .entry("c:\\vireo\\a\xE7\xE3o.bin", dosDate(2023, 12, 25, 18, 30, 20))
        .signature().storedBlock(bin).endOfSection()
        .endOfArchive();
    writeArchive(a.bytes());

    QStringList names;
    EXPECT_EQ(archive.GetArchiveTitle(bks(), &names), u"Backup do VireoPref - 12345678000195"_s);
    EXPECT_EQ(names, (QStringList{u"c:\\vireo\\obra.xml\t1480871680=20000"_s,
                                  u"c:\\vireo\\ação.bin\t1480871680=300"_s}));

    ASSERT_TRUE(archive.Restore(bks(), out()));
    EXPECT_EQ(readFile(out(u"obra.xml"_s)), obra);
    EXPECT_EQ(readFile(out(u"ação.bin"_s)), bin);
    // The list gives both files the same date number while their entries carry different dates;
    // what the restored file gets is the date of its entry.
    EXPECT_EQ(QFileInfo(out(u"ação.bin"_s)).lastModified(), QDateTime(QDate(2023, 12, 25), QTime(18, 30, 20)));
    EXPECT_EQ(outFiles().size(), 2);

    // With full paths the drive c: is dropped and the directories are made below the target, so
    // c:\vireo\obra.xml becomes full/vireo/obra.xml.
    archive.setRestoreFullPath(true);
    const QString full = dir.file(u"full"_s);
    ASSERT_TRUE(archive.Restore(bks(), full));
    EXPECT_EQ(readFile(full + u"/vireo/obra.xml"_s), obra);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ArchiveRestore, RestoreFullPathRecreatesTheStoredPathBelowTheTarget)
{
    writeFile(src(u"dados/a.xml"_s), "a");
    ASSERT_TRUE(archive.Backup({src(u"dados/a.xml"_s)}, bks()));
    archive.setRestoreFullPath(true);
    ASSERT_TRUE(archive.Restore(bks(), out()));
    // The stored path is lower case and absolute; its root is dropped.
    const QString stored = QDir::toNativeSeparators(src(u"dados/a.xml"_s)).toLower();
    EXPECT_EQ(readFile(out() + stored.mid(1)), QByteArray("a"));

    archive.setRestoreFullPath(false);
    ASSERT_TRUE(archive.Restore(bks(), out()));
    EXPECT_EQ(readFile(out(u"a.xml"_s)), QByteArray("a"));
}

TEST_F(ArchiveRestore, RestoreModesCompareTheTargetsDate)
{
    writeFile(src(u"f.txt"_s), "new", kStored);
    ASSERT_TRUE(archive.Backup({src(u"f.txt"_s)}, bks()));

    // The values index the four letters in restores, so their order must match. For rmNewer, YYNN:
    // a missing and an older target end up as new, a target of the same date or newer stays old.
    enum Target { Missing, Older, Same, Newer };
    struct Case
    {
        TRestoreMode mode;
        const char *restores; // for a missing, older, same-dated and newer target
    } cases[] = {
        {TRestoreMode::rmAll, "YYYY"},      {TRestoreMode::rmNoOverwrite, "YNNN"},    {TRestoreMode::rmNewer, "YYNN"},
        {TRestoreMode::rmExisting, "NYYY"}, {TRestoreMode::rmExistingNewer, "NYNN"},
    };
    for (const Case &c : cases) {
        archive.setRestoreMode(c.mode);
        for (int t = Missing; t <= Newer; ++t) {
            SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << ", target " << t);
            QFile::remove(out(u"f.txt"_s));
            // An hour either way is far beyond the two-second steps of stored dates, so rounding
            // cannot blur older, same and newer.
            if (t != Missing)
                writeFile(out(u"f.txt"_s), "old", kStored.addSecs(t == Older ? -3600 : t == Same ? 0 : 3600));
            // Leaving a file out because of the mode is no failure: the restore returns true in
            // the N cases as well.
            ASSERT_TRUE(archive.Restore(bks(), out()));
            const QByteArray now = readFile(out(u"f.txt"_s));
            EXPECT_EQ(now, c.restores[t] == 'Y' ? QByteArray("new") : t == Missing ? QByteArray() : QByteArray("old"));
            // Needed beside the content check, since a missing file reads as an empty array.
            EXPECT_EQ(QFileInfo::exists(out(u"f.txt"_s)), t != Missing || c.restores[t] == 'Y');
        }
    }
}

TEST_F(ArchiveRestore, TheRestoreEventRenamesOrVetoes)
{
    writeFile(src(u"a.txt"_s), "a", kStored);
    writeFile(src(u"b.txt"_s), "b", kStored);
    ASSERT_TRUE(archive.Backup({src(u"*.txt"_s)}, bks()));
    archive.setOnRestoreFile([&](TBackupFile &, QString &name, qint32 fa, bool &doRestore) {
        EXPECT_EQ(fa, dosDate(2024, 3, 10, 10, 0, 0));
        // name and doRestore are references, and the handler answers through them. The new name
        // points into sub, which does not exist yet and is made by the restore. A veto is no
        // error, but the file is not counted in FilesDone.
        if (name.endsWith(u"a.txt"_s))
            name = out(u"sub/renomeado.txt"_s);
        else
            doRestore = false;
    });
    ASSERT_TRUE(archive.Restore(bks(), out()));
    EXPECT_EQ(readFile(out(u"sub/renomeado.txt"_s)), QByteArray("a"));
    EXPECT_FALSE(QFileInfo::exists(out(u"b.txt"_s)));
    EXPECT_EQ(archive.FilesDone(), 1);
}

TEST_F(ArchiveRestore, StreamsRoundTrip)
{
    writeFile(src(u"a.txt"_s), textDump(40000));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    archive.setBackupTitle(u"na memória"_s);
    ASSERT_TRUE(archive.BackupToStream({src(u"a.txt"_s)}, &buffer));
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(archive.GetArchiveTitleFromStream(&buffer, nullptr), u"na memória"_s);
    buffer.seek(0);
    ASSERT_TRUE(archive.RestoreFromStream(&buffer, out()));
    EXPECT_EQ(readFile(out(u"a.txt"_s)), textDump(40000));
    EXPECT_FALSE(archive.RestoreFromStream(nullptr, out()));
    EXPECT_EQ(archive.GetArchiveTitleFromStream(nullptr, nullptr), QString());
}

TEST_F(ArchiveRestore, VolumesSplitAndRestore)
{
    const QByteArray big = randomBytes(60000, 21);
    const QByteArray text = textDump(200000);
    writeFile(src(u"1.bin"_s), big, kStored);
    writeFile(src(u"2.txt"_s), text, kStored);
    writeFile(src(u"3.txt"_s), {}, kStored);
    // Random blocks do not shrink, so a volume of 40000 bytes has room for two full ones, 32768
    // bytes, but not for a third, which would make 49152. The 60000 bytes of 1.bin therefore have
    // to be split.
    archive.setMaxSize(40000);
    QList<int> asked;
    archive.setOnNeedDisk([&](TBackupFile &, quint16 disk, bool &) { asked << disk; });
    ASSERT_TRUE(archive.Backup({src(u"*.*"_s)}, bks()));
    ASSERT_GE(asked.size(), 1);
    QStringList volumes{bks()};
    for (int v : asked) {
        EXPECT_EQ(v, volumes.size() + 1);
        volumes << dir.file(u"copia.%1"_s.arg(v, 3, 10, QLatin1Char('0')));
    }
    for (const QString &v : volumes) {
        SCOPED_TRACE(v.toStdString());
        EXPECT_TRUE(QFileInfo::exists(v));
        EXPECT_LE(QFileInfo(v).size(), 40000);
    }
    // Only the last volume closes the archive; the others end in the volume-change entry.
    EXPECT_TRUE(readFile(bks()).endsWith(QByteArray("\x0c\0\0\0NEXT:DISK002", 16)));
    // The archive ends in a length of 0 where the next name would start. In the volume-change
    // entry that length is 12, lowest byte first, followed by 12 characters: 16 bytes, counted out
    // because of the zeros.
    EXPECT_TRUE(readFile(volumes.last()).endsWith(QByteArray(4, '\0')));

    asked.clear();
    ASSERT_TRUE(archive.Restore(bks(), out()));
    EXPECT_EQ(asked.size(), volumes.size() - 1);
    EXPECT_EQ(readFile(out(u"1.bin"_s)), big);
    EXPECT_EQ(readFile(out(u"2.txt"_s)), text);
    EXPECT_EQ(QFileInfo(out(u"2.txt"_s)).lastModified(), kStored);
    EXPECT_TRUE(QFileInfo::exists(out(u"3.txt"_s)));
    EXPECT_EQ(archive.FilesDone(), 3);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ArchiveRestore, ACancelledDiskPromptLeavesTheSplitFileOut)
{
    writeFile(src(u"1.bin"_s), randomBytes(60000, 4));
    archive.setMaxSize(TBackupFile::MinimumMaxSize);
    archive.setOnNeedDisk([](TBackupFile &, quint16, bool &) {});
    ASSERT_TRUE(archive.Backup({src(u"1.bin"_s)}, bks()));
    // The backup needs a handler to pass from volume to volume; the restore must have none, or the
    // prompt hook below would not be reached.
    archive.setOnNeedDisk({});

    writeFile(out(u"1.bin"_s), "the good one");
    QStringList prompts;
    TBackupFile::setDiskPromptHook([&](const QString &title, const QString &text) {
        prompts << title + u'|' + text;
        // False stands for a cancelled prompt; the restore then gives up instead of asking again,
        // as the single prompt shows.
        return false;
    });
    EXPECT_FALSE(archive.Restore(bks(), out()));
    // The hook belongs to the class and refers to prompts, so it is removed before prompts goes
    // out of scope.
    TBackupFile::setDiskPromptHook({});
    EXPECT_EQ(prompts, QStringList{u"Informação|Por favor, insira o disquete nº 2 para continuar."_s});
    EXPECT_EQ(readFile(out(u"1.bin"_s)), QByteArray("the good one"));
    EXPECT_EQ(outFiles(), QStringList{u"1.bin"_s});
    EXPECT_FALSE(archive.Busy());
}

TEST_F(ArchiveRestore, AMissingVolumeIsAskedForAgain)
{
    writeFile(src(u"1.bin"_s), randomBytes(30000, 4));
    archive.setMaxSize(TBackupFile::MinimumMaxSize);
    archive.setOnNeedDisk([](TBackupFile &, quint16, bool &) {});
    ASSERT_TRUE(archive.Backup({src(u"1.bin"_s)}, bks()));
    const QString second = dir.file(u"copia.002"_s);
    const QString away = dir.file(u"away"_s);
    ASSERT_TRUE(QFile::rename(second, away));

    QList<int> asked;
    archive.setOnNeedDisk([&](TBackupFile &, quint16 disk, bool &) {
        asked << disk;
        // Disk 2 is asked for when volume 1 ends. Its file is away, so the question is repeated,
        // and the handler puts the file back during the second call. 30000 bytes make two blocks,
        // 16384 and 13616, and the second one brings the question for disk 3.
        if (asked.size() == 2)
            QFile::rename(away, second); // the user found the disk
    });
    ASSERT_TRUE(archive.Restore(bks(), out()));
    // Volume 1 holds only the entry; 2 and 3 a block each.
    EXPECT_EQ(asked, (QList<int>{2, 2, 3}));
    EXPECT_EQ(readFile(out(u"1.bin"_s)), randomBytes(30000, 4));
}

TEST_F(ArchiveRestore, AFailedRestoreLeavesTheTargetAsItWas)
{
    // The second block is not a zlib stream.
    ArchiveBytes a;
    // The bad block has a correct length, so reading goes through and decompression fails, which
    // is code 6. The block before it is good, so the failure comes in the middle of the file; the
    // target must still hold its old bytes, with no partial file beside it.
    a.header("t", 20000, 1)
        .entry("c:\\dados\\a.txt", dosDate(2024, 1, 1, 0, 0, 0))
        .signature().compressedBlock(textDump(16384)).int32(10).raw("0123456789").endOfSection()
        .endOfArchive();
    writeArchive(a.bytes());
    writeFile(out(u"a.txt"_s), "the good one");
    EXPECT_FALSE(archive.Restore(bks(), out()));
    EXPECT_EQ(errors, QList<qint32>{6});
    EXPECT_EQ(readFile(out(u"a.txt"_s)), QByteArray("the good one"));
    EXPECT_EQ(outFiles(), QStringList{u"a.txt"_s});
}

TEST_F(ArchiveRestore, AStopEndsTheRunAndKeepsTheTarget)
{
    writeFile(src(u"a.txt"_s), textDump(100000));
    ASSERT_TRUE(archive.Backup({src(u"a.txt"_s)}, bks()));
    writeFile(out(u"a.txt"_s), "the good one");
    archive.setOnProgress([](TBackupFile &a, const QString &name, int, bool &) {
        EXPECT_TRUE(a.Busy());
        // Progress may also be reported without a file name, and the stop waits for a call made
        // for a file.
        if (!name.isEmpty())
            a.Stop();
    });
    EXPECT_FALSE(archive.Restore(bks(), out()));
    EXPECT_EQ(readFile(out(u"a.txt"_s)), QByteArray("the good one"));
    // Stopping on request is no error: false comes back and no code is reported.
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(archive.Busy());
}

TEST_F(ArchiveRestore, MissingArchiveGivesFalseWithoutAMessage)
{
    // A missing archive is told from a damaged one by the silence: false or an empty title, but no
    // code.
    EXPECT_FALSE(archive.Restore(dir.file(u"nada.bks"_s), out()));
    EXPECT_EQ(archive.GetArchiveTitle(dir.file(u"nada.bks"_s)), QString());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ArchiveRestore, ATruncatedTitleIsCode5)
{
    // The length promises 40 bytes and 9 follow. The same damage shows in two ways:
    // GetArchiveTitle reports code 5 and returns an empty title, while Restore throws, and the
    // object must not stay busy after that.
    writeArchive(ArchiveBytes().int32(40).raw("Backup do").bytes());
    QStringList list{u"stale"_s};
    EXPECT_EQ(archive.GetArchiveTitle(bks(), &list), QString());
    EXPECT_EQ(errors, QList<qint32>{5});
    EXPECT_THROW(archive.Restore(bks(), out()), qor::EBackupFileError);
    EXPECT_FALSE(archive.Busy());
}

TEST_F(ArchiveRestore, TemporariesOfKilledRestoresAreRemovedOnTheNext)
{
#ifndef Q_OS_UNIX
    GTEST_SKIP() << "tells dead processes by their id";
#endif
    writeFile(src(u"a.txt"_s), "a");
    archive.setStoreFileNamesOnly(true);
    ASSERT_TRUE(archive.Backup({src(u"a.txt"_s)}, bks()));

    // A process that has ended stands for a killed restore; ours is alive.
#ifdef Q_OS_UNIX
    const pid_t child = ::fork();
    // _exit leaves at once, without running the exit handlers or flushing the buffers inherited
    // from the test process.
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    // Waiting is needed: until the child is reaped its id still belongs to a process entry and
    // could pass for alive.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const QString dead = QString::number(child);
#else
    const QString dead = u"1"_s;
#endif
    const QString alive = QString::number(QCoreApplication::applicationPid());
    // A temporary carries the target's name, the marker vireo-tmp, a process id and a suffix. The
    // id decides: stale goes, running stays because its process lives, and a name without the
    // marker stays too.
    const QString stale = u"a.txt.vireo-tmp-"_s + dead + u"-0a1b2c"_s;
    const QString running = u"b.txt.vireo-tmp-"_s + alive + u"-0a1b2c"_s;
    const QString someoneElses = u"a.txt.0a1b2c"_s;
    for (const QString &n : {stale, running, someoneElses})
        writeFile(out(n), "partial");

    ASSERT_TRUE(archive.Restore(bks(), out()));
    QStringList expected{u"a.txt"_s, running, someoneElses};
    expected.sort();
    QStringList left = outFiles();
    left.sort();
    EXPECT_EQ(left, expected);
}

TEST_F(ArchiveRestore, AnInterruptedSetLeavesTheOlderSetWholeAndMixedVolumesFail)
{
    const auto volumesOnDisk = [this] {
        QStringList names = QDir(dir.path()).entryList({u"copia.*"_s}, QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    };
    const auto contents = [this](const QStringList &names) {
        QList<QByteArray> r;
        for (const QString &n : names)
            r << readFile(dir.file(n));
        return r;
    };
    archive.setMaxSize(40000);
    archive.setOnNeedDisk([](TBackupFile &, quint16, bool &) {});

    // The older set: four volumes or more.
    const QByteArray older = randomBytes(150000, 31);
    writeFile(src(u"dados.bin"_s), older);
    ASSERT_TRUE(archive.Backup({src(u"dados.bin"_s)}, bks()));
    const QStringList olderSet = volumesOnDisk();
    ASSERT_GE(olderSet.size(), 4);
    const QList<QByteArray> olderBytes = contents(olderSet);

    // A new copy of the name stopped half-way changes nothing on the disk.
    const QByteArray newer = randomBytes(90000, 32);
    writeFile(src(u"dados.bin"_s), newer);
    int calls = 0;
    // Refuses once, at the fifth call; that one refusal is enough to end the backup with false.
    archive.setOnProgress([&](TBackupFile &, const QString &, int, bool &go) {
        if (++calls == 5)
            go = false;
    });
    EXPECT_FALSE(archive.Backup({src(u"dados.bin"_s)}, bks()));
    EXPECT_EQ(volumesOnDisk(), olderSet);
    EXPECT_EQ(contents(olderSet), olderBytes);

    // Completed, it replaces the set and takes away the older set's further volumes.
    archive.setOnProgress({});
    ASSERT_TRUE(archive.Backup({src(u"dados.bin"_s)}, bks()));
    const QStringList newerSet = volumesOnDisk();
    // The newer set must be the shorter one, or there would be no surplus volumes whose removal
    // could be seen.
    ASSERT_LT(newerSet.size(), olderSet.size());
    ASSERT_TRUE(archive.Restore(bks(), out()));
    EXPECT_EQ(readFile(out(u"dados.bin"_s)), newer);

    // Volumes of two sets side by side, as a copy killed half-way left them before: the
    // restore fails, naming the file, with the list and without it.
    for (const bool withList : {true, false}) {
        SCOPED_TRACE(withList ? "with the file list" : "without the file list");
        archive.setSaveFileID(withList);
        writeFile(src(u"dados.bin"_s), older);
        ASSERT_TRUE(archive.Backup({src(u"dados.bin"_s)}, bks()));
        writeFile(src(u"dados.bin"_s), newer);
        // Written under another name, because a finished backup to copia.bks would take the older
        // volumes away. Copying nova.bks over copia.bks then gives a first volume of the newer
        // set, followed by the older set's volumes from 2 onwards.
        ASSERT_TRUE(archive.Backup({src(u"dados.bin"_s)}, dir.file(u"nova.bks"_s)));
        writeFile(bks(), readFile(dir.file(u"nova.bks"_s)));
        QFile::remove(out(u"dados.bin"_s));
        QString message;
        // Replaces the fixture's handler to keep the text too, which starts with the standard text
        // of the code and goes on to name the file or the archive.
        archive.setOnError([&](TBackupFile &, qint32 code, const QString &text) {
            errors << code;
            message = text;
        });
        EXPECT_FALSE(archive.Restore(bks(), out()));
        EXPECT_EQ(archive.ErrorCode(), TBackupFile::ErrReadFile);
        EXPECT_TRUE(message.startsWith(TBackupFile::ErrorText(TBackupFile::ErrReadFile))) << message.toStdString();
        EXPECT_TRUE(message.contains(u"dados.bin"_s) || message.contains(bks())) << message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out(u"dados.bin"_s)));
        EXPECT_TRUE(outFiles().isEmpty()) << outFiles().join(u' ').toStdString();
    }
}

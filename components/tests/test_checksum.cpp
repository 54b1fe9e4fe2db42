/*
 * Runs QorCheckSum over texts and temporary files and compares the CRC-32 and MD5 results with
 * fixed values. The tests set the source, type and input first, then compute with Execute() or
 * setGenerate(true), and read CheckSum(), ChkLength(), Generate() and Status(). Progress and error
 * callbacks are recorded in local variables, so the order and number of events can be compared
 * too. Other tests cover failing input, the setters that discard a result, and the low-level CRC
 * register that callers can feed in pieces.
 */
#include "qor/QorCheckSum.h"
#include "qor/UCodeCrc32.h"

#include "vireo/test/TestDatabase.h"

#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

using namespace qor;
using vireo::test::TempDir;

namespace {

// Replaces the content if the file exists, since WriteOnly truncates; ChangesClearTheResult relies
// on this to change a file behind the object's back. The QFile closes when it goes out of scope,
// so the data is flushed before a caller opens the returned path. EXPECT is used because ASSERT
// cannot return from a function that gives a value.
QString writeFile(const TempDir &dir, const QString &name, const QByteArray &data)
{
    const QString path = dir.file(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return path;
}

// 100 000 bytes: more than three CRC blocks and many MD5 blocks, with a short last one.
QByteArray largeData()
{
    QByteArray d(100000, '\0');
    // The pattern repeats after 251 bytes, which divides neither 1 024 nor 32 768, so neighbouring
    // blocks differ and a block skipped, repeated or swapped would change the sum. The largest
    // product, 99 999 * 7, fits easily in an int.
    for (int i = 0; i < d.size(); ++i)
        d[i] = char((i * 7) % 251);
    return d;
}

// Keeps the last error event and how many arrived, so a test can tell one report from a repeated
// one.
struct Reported
{
    int code = 0;
    QString text;
    int count = 0;
};

// One progress event. The defaulted comparison lets whole vectors of events be compared at once.
struct Progress
{
    qint32 position;
    qint32 max;
    bool operator==(const Progress &) const = default;
};

// Google Test finds this by argument-dependent lookup, so it has to stay in the namespace of
// Progress. Without it a failed comparison would print raw bytes.
void PrintTo(const Progress &p, std::ostream *os) { *os << '(' << p.position << ", " << p.max << ')'; }

// The MD5 value expected when there is no result; for CRC-32 it is eight zeros.
const QString ZeroMD5 = QString(32, u'0');

} // namespace

TEST(CheckSum, KnownVectorsOfTextsAndFiles)
{
    // The length counts UTF-8 bytes, not characters: "São Paulo" has 9 characters but 10 bytes, as
    // the ã takes two.
    const struct
    {
        const char *name;
        QString text;
        const char16_t *crc;
        const char16_t *md5;
        qint32 length;
    } cases[] = {
        {"empty", QString(), u"00000000", u"d41d8cd98f00b204e9800998ecf8427e", 0},
        {"check string", u"123456789"_s, u"cbf43926", u"25f9e794323b453885f5181f1b624d0b", 9},
        {"fox", u"The quick brown fox jumps over the lazy dog"_s, u"414fa339",
         u"9e107d9d372bb6826bd81d3542a419d6", 43},
        {"accented text, as UTF-8", u"São Paulo"_s, u"93851e91", u"ea76c0ae9dd817eb448fd1b3db6253bb", 10},
    };
    const TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The file holds the same bytes the text has in UTF-8, so both sources must give the same
        // sum and length.
        const QString path = writeFile(dir, QString::fromLatin1(c.name), c.text.toUtf8());
        for (const auto source : {QorCheckSum::csString, QorCheckSum::csFile}) {
            SCOPED_TRACE(source == QorCheckSum::csFile ? "file" : "text");
            QorCheckSum sum;
            int errors = 0;
            sum.setOnError([&](int, const QString &) { ++errors; });
            sum.setCheckSource(source);
            sum.setChkString(c.text);
            sum.setChkFileName(path);

            // The CRC is computed through Execute() and the MD5 below through setGenerate(true),
            // which covers both ways to start a run. Changing the type in between drops the CRC
            // result, so the second check cannot pass on leftovers.
            sum.setCheckType(QorCheckSum::ctCrc32);
            EXPECT_TRUE(sum.Execute());
            EXPECT_EQ(sum.CheckSum(), QString::fromUtf16(c.crc));
            EXPECT_EQ(sum.ChkLength(), c.length);
            // For empty input the CRC is 00000000, the same text as when nothing was computed.
            // Generate() is what tells the two apart.
            EXPECT_TRUE(sum.Generate());
            EXPECT_TRUE(sum.Status().isEmpty());

            sum.setCheckType(QorCheckSum::ctMD5);
            sum.setGenerate(true);
            EXPECT_EQ(sum.CheckSum(), QString::fromUtf16(c.md5));
            EXPECT_EQ(sum.ChkLength(), c.length);
            EXPECT_TRUE(sum.Status().isEmpty());
            EXPECT_EQ(errors, 0);
        }
    }
}

TEST(CheckSum, LargeFileInBlocksWithProgress)
{
    const TempDir dir;
    const QByteArray data = largeData();
    const QString path = writeFile(dir, u"large.bin"_s, data);

    QorCheckSum sum;
    std::vector<Progress> events;
    sum.setOnProgress([&](QorCheckSum *sender, qint32 position, qint32 max) {
        EXPECT_EQ(sender, &sum);
        events.push_back({position, max});
    });
    // Source and type stay at their defaults, which the expected value shows to be the file and
    // CRC-32.
    sum.setChkFileName(path);
    ASSERT_TRUE(sum.Execute());
    EXPECT_EQ(sum.CheckSum(), u"b0a8c3cd"_s);
    EXPECT_EQ(sum.ChkLength(), 100000);
    // CRC runs read blocks of 32 768 bytes and report the position after each: three full blocks
    // reach 98 304 and the last 1 696 bytes reach 100 000. The event at 0 comes before the first
    // block.
    const std::vector<Progress> crcBlocks = {{0, 100000}, {32768, 100000}, {65536, 100000}, {98304, 100000}, {100000, 100000}};
    EXPECT_EQ(events, crcBlocks);

    events.clear();
    sum.setCheckType(QorCheckSum::ctMD5);
    ASSERT_TRUE(sum.Execute());
    EXPECT_EQ(sum.CheckSum(), u"c260642229888763c0fa2a4843f50a36"_s);
    EXPECT_EQ(sum.ChkLength(), 100000);
    // ASSERT stops the test here on a wrong count, because front(), events[1] and back() below
    // need those elements to exist.
    ASSERT_EQ(events.size(), 1u + 98u); // position 0, 97 full blocks of 1 024, a last one of 672
    EXPECT_EQ(events.front(), (Progress{0, 100000}));
    EXPECT_EQ(events[1], (Progress{1024, 100000}));
    EXPECT_EQ(events.back(), (Progress{100000, 100000}));
}

TEST(CheckSum, Crc32ToDecIsUnsigned)
{
    QorCheckSum sum;
    sum.setCheckSource(QorCheckSum::csString);
    sum.setChkString(u"123456789"_s);
    // Before a run the CRC counts as zero and gives "0", while with MD5 selected the text is
    // empty, as checked at the end.
    EXPECT_EQ(sum.Crc32ToDec(), u"0"_s);
    ASSERT_TRUE(sum.Execute());
    // This is 0xcbf43926, which is above 2 147 483 647. Printed as a signed 32-bit number it would
    // be -873187034.
    EXPECT_EQ(sum.Crc32ToDec(), u"3421780262"_s);
    sum.setCheckType(QorCheckSum::ctMD5);
    ASSERT_TRUE(sum.Execute());
    EXPECT_TRUE(sum.Crc32ToDec().isEmpty());
}

TEST(CheckSum, FileErrors)
{
    const TempDir dir;
    const QString missing = dir.file(u"não existe.bin"_s);
    const QString unreadable = u"/proc/self/mem"_s; // opens, but reading at 0 fails
    // The code is what the error event receives: 2 when the file does not open, 3 when a block
    // cannot be read, 4 and 5 when an MD5 or a CRC run fails for another reason. The last two are
    // provoked by a progress callback that throws.
    const struct
    {
        const char *name;
        QString file;
        QorCheckSum::TCheckType type;
        bool throwingProgress;
        int code;
        QString status;
    } cases[] = {
        {"missing file, CRC", missing, QorCheckSum::ctCrc32, false, 2,
         u"Erro: Falha na abertura do arquivo %1."_s.arg(missing)},
        {"missing file, MD5", missing, QorCheckSum::ctMD5, false, 2,
         u"Erro: Falha na abertura do arquivo %1."_s.arg(missing)},
        {"directory", dir.path(), QorCheckSum::ctCrc32, false, 2,
         u"Erro: Falha na abertura do arquivo %1."_s.arg(dir.path())},
        {"read error, CRC", unreadable, QorCheckSum::ctCrc32, false, 3,
         u"Erro: Falha na leitura de blocos do arquivo %1"_s.arg(unreadable)},
        {"read error, MD5", unreadable, QorCheckSum::ctMD5, false, 3,
         u"Erro: Falha na leitura de blocos do arquivo %1"_s.arg(unreadable)},
        {"failure during a CRC run", writeFile(dir, u"a"_s, "abc"), QorCheckSum::ctCrc32, true, 5,
         u"Erro: Falha na geração de Crc32"_s},
        {"failure during an MD5 run", writeFile(dir, u"b"_s, "abc"), QorCheckSum::ctMD5, true, 4,
         u"Erro: Falha na geração de MD5"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this entry in the file system the open itself would fail and give code 2 instead
        // of the read error, so the case is skipped.
        if (c.file == unreadable && !QFile::exists(unreadable))
            continue;
        QorCheckSum sum;
        Reported reported;
        sum.setOnError([&](int code, const QString &text) {
            reported.code = code;
            reported.text = text;
            ++reported.count;
        });
        std::vector<Progress> events;
        sum.setOnProgress([&](QorCheckSum *, qint32 position, qint32 max) {
            events.push_back({position, max});
            // The event is stored before the throw. Execute() has to catch the exception and turn
            // it into a status and an error code; if it escaped, the expectations below would not
            // be reached.
            if (c.throwingProgress)
                throw std::runtime_error("interrompido");
        });
        sum.setCheckType(c.type);
        sum.setChkFileName(c.file);
        EXPECT_FALSE(sum.Execute());
        EXPECT_EQ(sum.Status(), c.status);
        EXPECT_FALSE(sum.Generate());
        // A failed run leaves the zeros of the chosen type, eight digits or 32, and no partial
        // sum.
        EXPECT_EQ(sum.CheckSum(), c.type == QorCheckSum::ctCrc32 ? u"00000000"_s : ZeroMD5);
        EXPECT_EQ(sum.ChkLength(), 0);
        EXPECT_EQ(reported.count, 1);
        EXPECT_EQ(reported.code, c.code);
        EXPECT_EQ(reported.text, c.status);
        // Progress starts after the file has been opened, so a failed open gives no event at all.
        // The other failures happen later and may already have reported position 0.
        if (c.code == 2) {
            EXPECT_TRUE(events.empty());
        }
    }
}

TEST(CheckSum, NoFileNameIsRefusedWithoutANumber)
{
    QorCheckSum sum;
    int errors = 0;
    sum.setOnError([&](int, const QString &) { ++errors; });
    // A missing name is refused through Status() alone; the error callback is not called, unlike
    // for a name that cannot be opened.
    EXPECT_FALSE(sum.Execute());
    EXPECT_EQ(sum.Status(), u"Erro: Nome do Arquivo não foi especificado."_s);
    EXPECT_FALSE(sum.Generate());
    EXPECT_EQ(sum.CheckSum(), u"00000000"_s);
    EXPECT_EQ(errors, 0);
}

TEST(CheckSum, WithoutAnErrorEventTheBoxShowsTheError)
{
    QString title;
    QString text;
    // The hook is shared by the whole process and refers to the two local strings.
    ErrorReporter::setMessageBoxHook([&](const QString &t, const QString &m) {
        title = t;
        text = m;
    });
    QorCheckSum sum;
    sum.setChkFileName(u"/no/such/file"_s);
    sum.Execute();
    // Removed before the test returns, as a later message would otherwise write to strings that no
    // longer exist.
    ErrorReporter::setMessageBoxHook({});
    EXPECT_EQ(title, u"Erro"_s);
    EXPECT_EQ(text, u"Erro: Falha na abertura do arquivo /no/such/file."_s);
}

TEST(CheckSum, ChangesClearTheResult)
{
    const TempDir dir;
    const QString path = writeFile(dir, u"f"_s, "123456789");
    const QString other = writeFile(dir, u"g"_s, "abc");

    QorCheckSum sum;
    sum.setChkFileName(path);
    // Setting Generate to true computes at once, without a call to Execute().
    sum.setGenerate(true);
    ASSERT_EQ(sum.CheckSum(), u"cbf43926"_s);

    // Setting Generate to its value does not compute again; Execute does.
    writeFile(dir, u"f"_s, "abc");
    sum.setGenerate(true);
    EXPECT_EQ(sum.CheckSum(), u"cbf43926"_s);
    EXPECT_TRUE(sum.Execute());
    EXPECT_EQ(sum.CheckSum(), u"352441c2"_s);

    // The text does not matter while the source is the file, the name does.
    sum.setChkString(u"x"_s);
    EXPECT_TRUE(sum.Generate());
    // The same name again keeps the result; a different one clears it, as the next step shows.
    sum.setChkFileName(path);
    EXPECT_TRUE(sum.Generate());
    sum.setChkFileName(other);
    EXPECT_FALSE(sum.Generate());
    EXPECT_EQ(sum.CheckSum(), u"00000000"_s);
    EXPECT_EQ(sum.ChkLength(), 0);

    // Type and source clear even when set to the value they have.
    sum.setGenerate(true);
    sum.setCheckType(QorCheckSum::ctCrc32);
    EXPECT_FALSE(sum.Generate());
    sum.setGenerate(true);
    // The zeros change to the MD5 width together with the type, though nothing has been computed
    // for it yet.
    sum.setCheckType(QorCheckSum::ctMD5);
    EXPECT_EQ(sum.CheckSum(), ZeroMD5);
    sum.setGenerate(true);
    sum.setCheckSource(QorCheckSum::csFile);
    EXPECT_FALSE(sum.Generate());

    sum.setCheckSource(QorCheckSum::csString);
    sum.setGenerate(true);
    // The stored name was the other file, so this is a real change. It still keeps the result,
    // because with the text as source the file name plays no part.
    sum.setChkFileName(path);
    EXPECT_TRUE(sum.Generate());
    sum.setChkString(u"y"_s);
    EXPECT_FALSE(sum.Generate());
}

TEST(CheckSum, CrcRegisterRunsWithoutInversion)
{
    EXPECT_TRUE(VerifyLookupTbl());
    const QByteArray data = largeData();
    // The caller starts the register at all ones and inverts it at the end. CalcCRC32 just carries
    // it forward in place, which is why a buffer can be fed in pieces.
    quint32 whole = 0xFFFFFFFFu;
    CalcCRC32(data.constData(), data.size(), whole);
    quint32 parts = 0xFFFFFFFFu;
    CalcCRC32(data.constData(), 12345, parts);
    // A piece of length zero must leave the register as it was.
    CalcCRC32(data.constData() + 12345, 0, parts);
    CalcCRC32(data.constData() + 12345, data.size() - 12345, parts);
    EXPECT_EQ(parts, whole);
    // The same value as the sum of the large file above, so both paths agree on these bytes.
    EXPECT_EQ(~whole, 0xb0a8c3cdu);

    // Non-zero bytes at both ends show the byte order and that 0x0f keeps its leading zero as
    // "0F". MD5ToString writes capitals, while CheckSum() gives small letters.
    TMD5Digest digest{};
    digest[0] = 0xab;
    digest[15] = 0x0f;
    EXPECT_EQ(QorCheckSum::MD5ToString(digest), u"AB00000000000000000000000000000F"_s);
}

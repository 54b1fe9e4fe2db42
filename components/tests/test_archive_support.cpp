/*
 * Serialises archive pieces into one growing byte array and parses a whole archive back into
 * title, entries and blocks. Both halves use little-endian 32-bit lengths; a block's sign tells
 * compressed from stored, and a zero ends a list. The builder checks no order, so the caller
 * chains header, then entry and section for each file, then endOfArchive. The parser demands that
 * order and returns nothing at the first mismatch.
 */
#include "test_archive_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <zlib.h>

namespace archivetest {

ArchiveBytes &ArchiveBytes::int32(qint32 v)
{
    // Shifting the unsigned form keeps negative values well defined: -5 goes out as FB FF FF FF,
    // lowest byte first.
    const auto u = quint32(v);
    for (int i = 0; i < 4; ++i)
        m_bytes += char((u >> (8 * i)) & 0xFF);
    return *this;
}

ArchiveBytes &ArchiveBytes::raw(const QByteArray &b)
{
    m_bytes += b;
    return *this;
}

ArchiveBytes &ArchiveBytes::header(const QByteArray &title, qint32 total, qint32 count)
{
    return int32(qint32(title.size())).raw(title).int32(total).int32(count);
}

ArchiveBytes &ArchiveBytes::entry(const QByteArray &name, qint32 dosDate)
{
    return int32(qint32(name.size())).raw(name).int32(dosDate);
}

// The explicit size keeps the trailing NUL, which a size taken from the string would drop.
ArchiveBytes &ArchiveBytes::signature() { return raw(QByteArray("EC2\0", 4)); }

ArchiveBytes &ArchiveBytes::compressedBlock(const QByteArray &data, int level)
{
    const QByteArray z = zlibStream(data, level);
    return int32(qint32(z.size())).raw(z);
}

// The minus sign marks uncompressed bytes. Data must not be empty, since a length of 0 reads as
// the end of the section.
ArchiveBytes &ArchiveBytes::storedBlock(const QByteArray &data) { return int32(-qint32(data.size())).raw(data); }

ArchiveBytes &ArchiveBytes::section(const QByteArray &data)
{
    signature();
    // 40000 bytes become blocks of 16384, 16384 and 7232; empty data gives just the signature and
    // the end marker.
    for (qsizetype at = 0; at < data.size(); at += 16384)
        compressedBlock(data.mid(at, 16384));
    return endOfSection();
}

QByteArray zlibStream(const QByteArray &data, int level)
{
    uLongf len = compressBound(uLong(data.size()));
    // compress2 takes len as the room available and sets it to the size used, hence the resize at
    // the end.
    QByteArray out(qsizetype(len), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &len, reinterpret_cast<const Bytef *>(data.constData()),
                  uLong(data.size()), level)
        != Z_OK)
        return {};
    out.resize(qsizetype(len));
    return out;
}

QByteArray ParsedEntry::data() const
{
    QByteArray all;
    for (const ParsedBlock &b : blocks)
        all += b.data;
    return all;
}

namespace {

class Cursor
{
public:
    explicit Cursor(const QByteArray &b) : m_b(b) {}
    bool int32(qint32 &v)
    {
        if (m_at + 4 > m_b.size())
            return false;
        quint32 u = 0;
        for (int i = 0; i < 4; ++i)
            u |= quint32(quint8(m_b[m_at + i])) << (8 * i);
        m_at += 4;
        v = qint32(u);
        return true;
    }
    bool bytes(qint64 n, QByteArray &out)
    {
        if (n < 0 || m_at + n > m_b.size())
            return false;
        out = m_b.mid(m_at, n);
        m_at += n;
        return true;
    }
    bool atEnd() const { return m_at == m_b.size(); }

private:
    // Held by reference, so the array must outlive the cursor.
    const QByteArray &m_b;
    qsizetype m_at = 0;
};

} // namespace

std::optional<ParsedArchive> parseArchive(const QByteArray &bytes)
{
    Cursor c(bytes);
    ParsedArchive a;
    qint32 len = 0;
    if (!c.int32(len) || !c.bytes(len, a.title) || !c.int32(a.total) || !c.int32(a.count))
        return std::nullopt;
    for (;;) {
        if (!c.int32(len))
            return std::nullopt;
        // A zero where a name length is due ends the archive. A negative length gets past this
        // test and fails in bytes().
        if (len == 0)
            break;
        ParsedEntry e;
        QByteArray sig;
        if (!c.bytes(len, e.name) || !c.int32(e.date) || !c.bytes(4, sig) || sig != QByteArray("EC2\0", 4))
            return std::nullopt;
        for (;;) {
            qint32 l = 0;
            if (!c.int32(l))
                return std::nullopt;
            if (l == 0)
                break;
            ParsedBlock b{l, {}};
            QByteArray stored;
            // Widening before negating keeps the lowest 32-bit value from overflowing.
            if (!c.bytes(l > 0 ? l : -qint64(l), stored))
                return std::nullopt;
            if (l < 0) {
                b.data = stored;
            } else {
                // The room given is also a limit: a block that unpacks to more than 16384 bytes
                // makes uncompress fail, and the archive is refused.
                uLongf outLen = 16384;
                b.data.resize(16384);
                if (uncompress(reinterpret_cast<Bytef *>(b.data.data()), &outLen, reinterpret_cast<const Bytef *>(stored.constData()),
                               uLong(stored.size()))
                    != Z_OK)
                    return std::nullopt;
                b.data.resize(qsizetype(outLen));
            }
            e.blocks << b;
        }
        a.entries << e;
    }
    if (!c.atEnd())
        return std::nullopt;
    return a;
}

qint32 dosDate(int year, int month, int day, int hour, int minute, int second)
{
    // Seconds are kept in steps of two, so odd ones round down. 2024-06-15 12:30:10 packs 44, 6,
    // 15, 12, 30 and 5 into 0x58CF63C5.
    return qint32(quint32(year - 1980) << 25 | quint32(month) << 21 | quint32(day) << 16 | quint32(hour) << 11
                  | quint32(minute) << 5 | quint32(second / 2));
}

QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(gen.generate() & 0xFF);
    return b;
}

QByteArray textDump(int size)
{
    QByteArray b;
    b.reserve(size + 128);
    for (int row = 0; b.size() < size; ++row)
        b += "<ROW ID_OBRA=\"" + QByteArray::number(row) + "\" NM_LOGRADOURO=\"RUA DAS FLORES " + QByteArray::number(row % 97)
             + "\" VL_AREA=\"" + QByteArray::number(row * 7 % 1000) + ".50\"/>\r\n";
    // The loop stops after the row that reaches size, so the last row is usually cut short here.
    b.truncate(size);
    return b;
}

void writeFile(const QString &path, const QByteArray &data, const QDateTime &modified)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(data);
    // Buffered data must reach the file before its time is set, or the later write would change
    // the time again.
    f.flush();
    if (modified.isValid())
        f.setFileTime(modified, QFileDevice::FileModificationTime);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace archivetest

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Archives built byte by byte, and an independent reading of what the writer produced, for
// the tests of the archive format.
namespace archivetest {

class ArchiveBytes
{
public:
    ArchiveBytes &int32(qint32 v);
    ArchiveBytes &raw(const QByteArray &b);
    ArchiveBytes &header(const QByteArray &title, qint32 total, qint32 count);
    // Name length, name and date of an entry.
    ArchiveBytes &entry(const QByteArray &name, qint32 dosDate);
    ArchiveBytes &signature();
    ArchiveBytes &compressedBlock(const QByteArray &data, int level = 6);
    ArchiveBytes &storedBlock(const QByteArray &data);
    // A data section of data in 16 384-byte compressed blocks.
    ArchiveBytes &section(const QByteArray &data);
    ArchiveBytes &endOfSection() { return int32(0); }
    ArchiveBytes &endOfArchive() { return int32(0); }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

QByteArray zlibStream(const QByteArray &data, int level = 6);

struct ParsedBlock
{
    qint32 length;     // as stored: > 0 compressed, < 0 stored
    QByteArray data;   // the file bytes it holds
};

struct ParsedEntry
{
    QByteArray name;
    qint32 date = 0;
    QList<ParsedBlock> blocks;
    QByteArray data() const;
};

struct ParsedArchive
{
    QByteArray title;
    qint32 total = 0;
    qint32 count = 0;
    QList<ParsedEntry> entries;
};

// A single-volume archive as the layout describes it; nothing when it does not follow it.
std::optional<ParsedArchive> parseArchive(const QByteArray &bytes);

// The DOS date-time of a local time, computed field by field.
qint32 dosDate(int year, int month, int day, int hour, int minute, int second);

QByteArray randomBytes(int size, quint32 seed);
// Text that compresses well, like a table dump.
QByteArray textDump(int size);

void writeFile(const QString &path, const QByteArray &data, const QDateTime &modified = {});
QByteArray readFile(const QString &path);

} // namespace archivetest

/*
 * Unpacks an .xlsx archive in memory and turns its XML into lookup tables. open() does the work in
 * a fixed order: it finds the zip directory, unpacks every entry into m_parts, then reads shared
 * strings and styles, and last the sheet, whose cells refer to the strings by index. The other
 * methods only look things up in what open() stored, so they find nothing before it has run.
 */
#include "vireo/test/XlsxReader.h"

#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>

#include <zlib.h>

using namespace Qt::StringLiterals;

namespace vireo::test {

namespace {

// Zip fields are little-endian whatever the machine: bytes 50 4b 05 06 give 0x06054b50. The caller
// must make sure that at and the three bytes after it lie inside b.
quint32 le32(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

// Unpacks a whole deflate stream in one call, which works because the zip directory gives the
// unpacked size in advance. A stream that ends early, or yields a different number of bytes, gives
// nullopt.
std::optional<QByteArray> inflateRaw(const QByteArray &in, quint32 size)
{
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    z_stream zs{};
    // Negative window bits select raw deflate: zip entries carry no zlib header or checksum, and
    // inflate would reject them otherwise.
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    if (rc != Z_STREAM_END || zs.total_out != size)
        return std::nullopt;
    return out;
}

} // namespace

bool XlsxReader::open(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray zip = f.readAll();
    // End of central directory: signature 0x06054b50 within the last 64 KiB.
    qsizetype eocd = -1;
    // The record takes 22 bytes plus a comment of up to 65535, hence 65557. The search runs
    // backwards from the last place where a whole record fits; a file under 22 bytes never enters
    // the loop.
    for (qsizetype i = zip.size() - 22; i >= 0 && i >= zip.size() - 65557; --i)
        if (le32(zip, i) == 0x06054b50) {
            eocd = i;
            break;
        }
    if (eocd < 0)
        return false;
    // Offset 10 holds the number of entries, offset 16 where the central directory starts.
    const int entries = le16(zip, eocd + 10);
    qsizetype at = qsizetype(le32(zip, eocd + 16));
    for (int e = 0; e < entries; ++e) {
        if (at + 46 > zip.size() || le32(zip, at) != 0x02014b50)
            return false;
        const int method = le16(zip, at + 10);
        // Sizes come from the central directory, since a local header may hold zeros when the
        // archive was written as a stream.
        const quint32 compressed = le32(zip, at + 20);
        const quint32 size = le32(zip, at + 24);
        const int nameLen = le16(zip, at + 28), extraLen = le16(zip, at + 30), commentLen = le16(zip, at + 32);
        const qsizetype local = qsizetype(le32(zip, at + 42));
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLen));
        at += 46 + nameLen + extraLen + commentLen;
        if (local + 30 > zip.size() || le32(zip, local) != 0x04034b50)
            return false;
        // The local header has its own name and extra lengths, and its extra field can differ from
        // the directory's, so the data's start must be worked out from these.
        const qsizetype data = local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
        const QByteArray raw = zip.mid(data, qsizetype(compressed));
        // Method 0 is stored, 8 is deflate; an entry packed in another way fails the whole file.
        if (method == 0) {
            m_parts.insert(name, raw);
        } else if (method == 8) {
            const auto inflated = inflateRaw(raw, size);
            if (!inflated)
                return false;
            m_parts.insert(name, *inflated);
        } else {
            return false;
        }
    }

    QStringList shared;
    if (const auto ss = part(u"xl/sharedStrings.xml"_s)) {
        QXmlStreamReader x(*ss);
        QString cur;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"si") {
                inSi = true;
                cur.clear();
            } else if (x.isStartElement() && x.name() == u"t" && inSi) {
                // A string with mixed formatting is split over several t elements, which are
                // joined here into one entry. The entry's position in the list is the index that
                // cells use.
                cur += x.readElementText();
            } else if (x.isEndElement() && x.name() == u"si") {
                shared << cur;
                inSi = false;
            }
        }
    }
    if (const auto st = part(u"xl/styles.xml"_s)) {
        QXmlStreamReader x(*st);
        // The cellStyleXfs section also holds xf elements. Only those in cellXfs are numbered by a
        // cell's s attribute, so the others must not enter the list.
        bool inCellXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"numFmt")
                m_formatCodes.insert(x.attributes().value(u"numFmtId"_s).toInt(), x.attributes().value(u"formatCode"_s).toString());
            else if (x.isStartElement() && x.name() == u"cellXfs")
                inCellXfs = true;
            else if (x.isEndElement() && x.name() == u"cellXfs")
                inCellXfs = false;
            else if (inCellXfs && x.isStartElement() && x.name() == u"xf")
                m_styleFormats << x.attributes().value(u"numFmtId"_s).toInt();
        }
    }
    const auto sheet = part(u"xl/worksheets/sheet1.xml"_s);
    if (!sheet)
        return false;
    QXmlStreamReader x(*sheet);
    QString ref;
    Cell cell;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"row") {
            // Takes the highest row number, not the number of row elements: rows 1 and 5 alone
            // give 5.
            m_rows = std::max(m_rows, x.attributes().value(u"r"_s).toInt());
        } else if (x.isStartElement() && x.name() == u"c") {
            ref = x.attributes().value(u"r"_s).toString();
            // The cell is gathered in steps: attributes here, text at v or t, and storing at the
            // closing c. A cell without a value is thus stored too, with empty text.
            cell = Cell{x.attributes().value(u"t"_s).toString(), QString(), x.attributes().value(u"s"_s).toInt()};
            if (cell.type.isEmpty())
                cell.type = u"n"_s;
        } else if (x.isStartElement() && (x.name() == u"v" || x.name() == u"t")) {
            cell.text = x.readElementText();
            // For a shared string, v holds an index: 2 means the third string. An index outside
            // the list gives an empty text.
            if (cell.type == u"s")
                cell.text = shared.value(cell.text.toInt());
        } else if (x.isEndElement() && x.name() == u"c") {
            m_cells.insert(ref, cell);
        } else if (x.isStartElement() && x.name() == u"mergeCell") {
            m_merged << x.attributes().value(u"ref"_s).toString();
        }
    }
    return !x.hasError();
}

std::optional<QByteArray> XlsxReader::part(const QString &name) const
{
    const auto it = m_parts.constFind(name);
    if (it == m_parts.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<XlsxReader::Cell> XlsxReader::cell(const QString &reference) const
{
    const auto it = m_cells.constFind(reference);
    if (it == m_cells.constEnd())
        return std::nullopt;
    return *it;
}

QString XlsxReader::numberFormat(int style) const
{
    // Goes from style to format id to code. A style outside the list counts as id 0, and an id
    // that styles.xml does not define, as is usual for built-in formats, gives an empty string.
    const int id = m_styleFormats.value(style, 0);
    return m_formatCodes.value(id);
}

} // namespace vireo::test

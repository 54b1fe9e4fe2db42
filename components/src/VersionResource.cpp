/*
 * Gets the version block out of a PE or ELF file and makes its contents searchable. readBlock asks
 * each format's reader whether the device is its kind and lets the one that accepts it fetch the
 * bytes. parse then walks the node tree with BlockParser and copies the fixed numbers, string
 * tables and translations into the result, where value() searches the tables. Each node is read
 * with its parent's end as the limit, so a wrong length cannot lead outside the parent.
 */
#include "qor/VersionResource.h"

#include "qor/ElfVersionReader.h"
#include "qor/PeVersionReader.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace qor {

namespace {

constexpr quint32 FixedInfoSignature = 0xFEEF04BD;
constexpr qint64 FixedInfoSize = 13 * 4;
constexpr quint16 TextType = 1;

// Rounds up to a multiple of four: 38 becomes 40, and 40 stays 40. Offsets count from the start of
// the block.
qint64 align4(qint64 offset) { return (offset + 3) & ~qint64(3); }

// One node of the block: a length, a value length, a type, a key, the value and children.
struct Node
{
    // Both are offsets into the block; end is the first byte after the node.
    qint64 start = 0;
    qint64 end = 0;
    quint16 valueLength = 0;
    quint16 type = 0;
    QString key;
    qint64 valueStart = 0;
    qint64 childrenStart = 0;
};

class BlockParser
{
public:
    explicit BlockParser(const QByteArray &data) : m_data(data) {}

    std::optional<quint16> u16(qint64 offset, qint64 limit) const
    {
        // Checked against the array as well as the limit, so a limit that is too large still
        // cannot read outside the data.
        if (offset < 0 || offset + 2 > limit || offset + 2 > m_data.size())
            return std::nullopt;
        // Low byte first: the bytes BD 04 give 0x04BD.
        return quint16(quint8(m_data[offset]) | (quint8(m_data[offset + 1]) << 8));
    }

    std::optional<quint32> u32(qint64 offset, qint64 limit) const
    {
        const auto lo = u16(offset, limit);
        const auto hi = u16(offset + 2, limit);
        if (!lo || !hi)
            return std::nullopt;
        return quint32(*lo) | (quint32(*hi) << 16);
    }

    // UTF-16 text from offset up to its terminating zero or limit; the offset after the
    // zero (or limit) in *after.
    QString text(qint64 offset, qint64 limit, qint64 *after = nullptr) const
    {
        QString s;
        qint64 p = offset;
        bool terminated = false;
        while (const auto c = u16(p, limit)) {
            p += 2;
            if (*c == 0) {
                terminated = true;
                break;
            }
            s.append(QChar(*c));
        }
        // With no terminating zero the result is -1, which makes node() refuse the key.
        // stringValue() passes no pointer and accepts such text as it stands.
        if (after)
            *after = terminated ? p : -1;
        return s;
    }

    std::optional<Node> node(qint64 start, qint64 limit) const
    {
        const auto length = u16(start, limit);
        const auto valueLength = u16(start + 2, limit);
        const auto type = u16(start + 4, limit);
        // Six bytes are the three header fields. Refusing shorter lengths also keeps children()
        // moving forward, since a zero length would bring it back to the same offset.
        if (!length || !valueLength || !type || *length < 6 || start + *length > limit)
            return std::nullopt;
        Node n;
        n.start = start;
        n.end = start + *length;
        n.valueLength = *valueLength;
        n.type = *type;
        qint64 afterKey = 0;
        n.key = text(start + 6, n.end, &afterKey);
        if (afterKey < 0)
            return std::nullopt;
        // For the root, 6 header bytes and 32 for "VS_VERSION_INFO" with its zero end at 38, so
        // the value starts at 40. With a 52-byte value the children start at 92.
        n.valueStart = align4(afterKey);
        // Text values count 16-bit characters, binary values bytes.
        const qint64 valueBytes = n.type == TextType ? qint64(n.valueLength) * 2 : qint64(n.valueLength);
        // A value length that is too large puts this beyond the node's end, and children() then
        // finds none.
        n.childrenStart = align4(n.valueStart + valueBytes);
        return n;
    }

    QList<Node> children(const Node &parent) const
    {
        QList<Node> list;
        qint64 p = parent.childrenStart;
        while (p + 6 <= parent.end) {
            const std::optional<Node> child = node(p, parent.end);
            // The next sibling is found from this child's length, so a damaged child ends the
            // list; those before it are kept.
            if (!child)
                break;
            list.append(*child);
            p = align4(child->end);
        }
        return list;
    }

    QString stringValue(const Node &n) const
    {
        // The value length is tested for zero only. Otherwise the text runs to its own zero or the
        // end of the node, so a wrong count does not cut it.
        if (n.valueLength == 0)
            return QString();
        return text(n.valueStart, n.end);
    }

    QByteArray binaryValue(const Node &n) const
    {
        // Cut at the end of the node when the value length claims more than the node holds.
        const qint64 end = std::min<qint64>(n.valueStart + n.valueLength, n.end);
        if (n.valueStart >= end)
            return QByteArray();
        return m_data.mid(n.valueStart, end - n.valueStart);
    }

private:
    // A reference, not a copy: the array has to outlive the parser.
    const QByteArray &m_data;
};

// Node names, table names and keys are all compared this way, so "041604e4" finds the table
// "041604E4".
bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

// Gives the table name that belongs to this translation, padded with zeros: 0x0409 and 0x04B0
// become "040904B0".
QString VersionTranslation::tableName() const
{
    return u"%1%2"_s
        .arg(language, 4, 16, QLatin1Char('0'))
        .arg(codePage, 4, 16, QLatin1Char('0'))
        .toUpper();
}

std::optional<VersionResource> VersionResource::parse(const QByteArray &block)
{
    const BlockParser parser(block);
    const std::optional<Node> root = parser.node(0, block.size());
    if (!root || !sameName(root->key, u"VS_VERSION_INFO"_s))
        return std::nullopt;

    VersionResource result;
    // Missing or damaged fixed numbers do not fail the parse: m_fixed is left unset and the texts
    // are still read.
    if (root->valueLength >= FixedInfoSize && parser.u32(root->valueStart, root->end) == FixedInfoSignature) {
        quint32 field[13] = {};
        bool complete = true;
        for (int i = 0; i < 13 && complete; ++i) {
            const auto v = parser.u32(root->valueStart + 4 * i, root->end);
            complete = v.has_value();
            field[i] = v.value_or(0);
        }
        // The value length may promise more than the node holds, so a set with a field missing is
        // dropped, not filled up with zeros.
        if (complete) {
            // field[1] is the structure version.
            result.m_fixed = FixedFileInfo{field[2], field[3], field[4], field[5], field[6], field[7],
                                           field[8], field[9], field[10], field[11], field[12]};
        }
    }

    for (const Node &info : parser.children(*root)) {
        if (sameName(info.key, u"StringFileInfo"_s)) {
            for (const Node &table : parser.children(info)) {
                VersionStringTable t;
                t.name = table.key;
                for (const Node &string : parser.children(table))
                    t.strings.append({string.key, parser.stringValue(string)});
                result.m_tables.append(t);
            }
        } else if (sameName(info.key, u"VarFileInfo"_s)) {
            for (const Node &var : parser.children(info)) {
                if (!sameName(var.key, u"Translation"_s))
                    continue;
                const QByteArray value = parser.binaryValue(var);
                // Four bytes to a pair, language first: 16 04 E4 04 gives 0x0416 and 0x04E4. A
                // shorter rest at the end is ignored.
                for (qsizetype i = 0; i + 4 <= value.size(); i += 4) {
                    VersionTranslation tr;
                    tr.language = quint16(quint8(value[i]) | (quint8(value[i + 1]) << 8));
                    tr.codePage = quint16(quint8(value[i + 2]) | (quint8(value[i + 3]) << 8));
                    result.m_translations.append(tr);
                }
            }
        }
    }
    return result;
}

std::optional<QString> VersionResource::value(const QString &table, const QString &key) const
{
    for (const VersionStringTable &t : m_tables) {
        // When tables share a name, a key missing from the first is looked for in the next. An
        // empty result means not found, while a key stored without text gives an empty string.
        if (!sameName(t.name, table))
            continue;
        for (const auto &entry : t.strings) {
            if (sameName(entry.first, key))
                return entry.second;
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> VersionResource::readBlock(QIODevice &device)
{
    if (PeVersionReader::isPe(device))
        return PeVersionReader::read(device);
    if (ElfVersionReader::isElf(device))
        return ElfVersionReader::read(device);
    return std::nullopt;
}

std::optional<QByteArray> VersionResource::readBlock(const QString &fileName)
{
    // Only regular files: opening a pipe would wait for a writer.
    if (!QFileInfo(fileName).isFile())
        return std::nullopt;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return readBlock(file);
}

} // namespace qor

/*
 * Builds a version block as one byte array from the values the setters have stored. The block is a
 * tree of nodes written depth first into a single buffer; each level hands putNode a lambda that
 * writes its children. Because the buffer is shared, padding counts from the start of the block,
 * and a node's length is filled in after its subtree is complete.
 */
#include "qor/VersionBlockWriter.h"

#include <QStringList>

#include <functional>

using namespace Qt::StringLiterals;

namespace qor {

namespace {

constexpr quint32 FixedInfoSignature = 0xFEEF04BD;
constexpr quint32 FixedInfoStructVersion = 0x00010000;
constexpr quint32 FileFlagsMask = 0x3F;

void put16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void put32(QByteArray &out, quint32 v)
{
    put16(out, quint16(v & 0xFFFF));
    put16(out, quint16(v >> 16));
}

void pad4(QByteArray &out)
{
    while (out.size() % 4)
        out.append('\0');
}

void putText(QByteArray &out, const QString &s)
{
    for (QChar c : s)
        put16(out, c.unicode());
    put16(out, 0);
}

// Appends one node at the current end of out (which is 4-aligned): header, key, value,
// then the children, each child starting on a 4-byte boundary. The node's length covers
// everything up to the end of its last part.
bool putNode(QByteArray &out, const QString &key, quint16 type, quint16 valueLength, const QByteArray &value,
             const std::function<bool(QByteArray &)> &children = {})
{
    const qsizetype start = out.size();
    // Holds the place of the length, which is unknown until the children are written.
    put16(out, 0);
    put16(out, valueLength);
    put16(out, type);
    putText(out, key);
    pad4(out);
    out.append(value);
    if (children && !children(out))
        return false;
    const qsizetype length = out.size() - start;
    // The length field has 16 bits. A refusal leaves a half-written node in out, so the callers
    // pass the failure up and block() drops the buffer.
    if (length > 0xFFFF)
        return false;
    out[start] = char(length & 0xFF);
    out[start + 1] = char(length >> 8);
    return true;
}

quint32 high(const VersionBlockWriter::Version &v) { return quint32(v[0]) << 16 | v[1]; }
quint32 low(const VersionBlockWriter::Version &v) { return quint32(v[2]) << 16 | v[3]; }

} // namespace

std::optional<VersionBlockWriter::Version> VersionBlockWriter::parseVersion(const QString &text)
{
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.isEmpty() || parts.size() > 4)
        return std::nullopt;
    // Numbers left out stay zero: "5.1" becomes 5.1.0.0.
    Version v{};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const uint n = parts[i].toUInt(&ok);
        // toUInt skips leading blanks, so the first character is checked too: "5. 1" is refused,
        // as is "5..1".
        if (!ok || n > 0xFFFF || parts[i].isEmpty() || !parts[i].front().isDigit())
            return std::nullopt;
        v[i] = quint16(n);
    }
    return v;
}

void VersionBlockWriter::setTranslation(quint16 language, quint16 codePage)
{
    m_language = language;
    m_codePage = codePage;
}

void VersionBlockWriter::addString(const QString &key, const QString &value)
{
    // An empty value gets no node at all. Repeated keys are all kept, in the order added.
    if (!value.isEmpty())
        m_strings.append({key, value});
}

std::optional<QByteArray> VersionBlockWriter::block() const
{
    QByteArray fixed;
    for (quint32 v : {FixedInfoSignature, FixedInfoStructVersion, high(m_fileVersion), low(m_fileVersion),
                      high(m_productVersion), low(m_productVersion), FileFlagsMask, quint32(0), quint32(0),
                      m_fileType, quint32(0), quint32(0), quint32(0)})
        put32(fixed, v);

    // Language 0x0416 with code page 0x04E4 gives "041604E4".
    const QString tableName = u"%1%2"_s
                                  .arg(m_language, 4, 16, QLatin1Char('0'))
                                  .arg(m_codePage, 4, 16, QLatin1Char('0'))
                                  .toUpper();
    QByteArray translation;
    put16(translation, m_language);
    put16(translation, m_codePage);

    const auto strings = [&](QByteArray &out) {
        for (const auto &entry : m_strings) {
            // Padding goes before a child, so it counts in the parent's length but not in that of
            // the sibling before it.
            pad4(out);
            QByteArray value;
            // The 16-bit count below cannot wrap unnoticed: it would take 65535 characters, which
            // fill 128 KB with their zero, and putNode refuses such a node.
            putText(value, entry.second);
            // A text value's length counts 16-bit characters, the terminating zero included.
            if (!putNode(out, entry.first, 1, quint16(entry.second.size() + 1), value))
                return false;
        }
        return true;
    };
    const auto stringFileInfo = [&](QByteArray &out) {
        pad4(out);
        return putNode(out, tableName, 1, 0, {}, strings);
    };
    const auto varFileInfo = [&](QByteArray &out) {
        pad4(out);
        return putNode(out, u"Translation"_s, 0, quint16(translation.size()), translation);
    };
    const auto children = [&](QByteArray &out) {
        pad4(out);
        if (!putNode(out, u"StringFileInfo"_s, 1, 0, {}, stringFileInfo))
            return false;
        pad4(out);
        return putNode(out, u"VarFileInfo"_s, 1, 0, {}, varFileInfo);
    };

    QByteArray out;
    if (!putNode(out, u"VS_VERSION_INFO"_s, 0, quint16(fixed.size()), fixed, children))
        return std::nullopt;
    return out;
}

} // namespace qor

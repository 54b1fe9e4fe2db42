/*
 * Splits the bytes of an INI file into classified lines and answers lookups by scanning that list.
 * fromBytes() settles the encoding first, because the lines are decoded with it; a line then holds
 * decoded text for lookups and raw bytes for toBytes(). Key lookups go through findSection() and
 * findKey(), which return line indexes, so an index or span is stale once lines are inserted or
 * removed. writeString() checks its arguments before it changes anything, then replaces one line
 * or inserts new ones.
 */
#include "vireo/os/IniDocument.h"

#include "vireo/os/IniError.h"

#include "vireo/Windows1252.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace vireo::os {

namespace {

// Blanks count here: parseLine() trims the names it stores, so a lookup for " k" finds nothing,
// while writeString() trims its arguments first.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString &s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

[[noreturn]] void invalid(const QString &message)
{
    throw IniError(QString(), message);
}

QByteArray nativeEol()
{
#ifdef Q_OS_WIN
    return "\r\n"_ba;
#else
    return "\n"_ba;
#endif
}

bool isValidUtf8(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of a state kept for the next
    // call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder returns a lazy result; the conversion to QString does the decoding, so
    // hasError() means something only after this line.
    const QString ignored = utf8(bytes);
    return !utf8.hasError();
}

bool hasNonAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

} // namespace

IniDocument::IniDocument() : m_eol(nativeEol()) {}

QString IniDocument::encodingMarker()
{
    return u"; Codificação: Windows-1252"_s;
}

IniDocument IniDocument::fromBytes(const QByteArray &bytes)
{
    IniDocument doc;
    QByteArrayView body(bytes);
    if (body.startsWith("\xEF\xBB\xBF")) {
        doc.m_encoding = Encoding::Utf8WithBom;
        body = body.sliced(3);
    } else if (!isValidUtf8(body)) {
        doc.m_encoding = Encoding::Windows1252;
    }

    // The first line feed in the file decides the line end for new lines; a lone CR at the end of
    // the file does not count.
    bool eolSeen = false;
    qsizetype pos = 0;
    while (pos < body.size()) {
        const qsizetype lf = body.indexOf('\n', pos);
        QByteArrayView content = lf < 0 ? body.sliced(pos) : body.sliced(pos, lf - pos);
        QByteArray eol = lf < 0 ? QByteArray() : "\n"_ba;
        // For "a=1\r\nb=2" the first line gets raw "a=1" and eol "\r\n", the second raw "b=2" and
        // an empty eol, so raw plus eol gives back the input.
        if (content.endsWith('\r')) {
            content.chop(1);
            eol.prepend('\r');
        }
        if (!eolSeen && eol.endsWith('\n')) {
            doc.m_eol = eol;
            eolSeen = true;
        }
        Line line = doc.makeLine(content.toByteArray());
        line.eol = eol;
        doc.m_lines.append(line);
        pos = lf < 0 ? body.size() : lf + 1;
    }
    return doc;
}

QByteArray IniDocument::toBytes() const
{
    QByteArray out;
    for (const Line &l : m_lines)
        out += l.raw + l.eol;
    // Pure ASCII reads the same either way and needs no marker. Bytes C3 A9 are "Ã©" here but
    // would read back as "é"; the marker's own "çã" (E7 E3) is not valid UTF-8, so the next
    // reading falls back to Windows-1252.
    if (m_encoding == Encoding::Windows1252 && hasNonAscii(out) && isValidUtf8(out))
        out.prepend(encode(encodingMarker()) + m_eol);
    if (m_encoding == Encoding::Utf8WithBom)
        out.prepend("\xEF\xBB\xBF");
    return out;
}

QString IniDocument::decode(QByteArrayView raw) const
{
    if (m_encoding == Encoding::Windows1252)
        return vireo::fromWindows1252(raw);
    // Lines are decoded one by one: a U+FEFF that starts a line is a character, not a mark.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8(raw);
}

QByteArray IniDocument::encode(const QString &text) const
{
    if (m_encoding == Encoding::Windows1252) {
        if (auto bytes = vireo::toWindows1252(text))
            return *bytes;
        invalid(u"O texto \"%1\" não cabe na codificação do arquivo de configuração."_s.arg(text));
    }
    return text.toUtf8();
}

bool IniDocument::holds(const QString &text) const
{
    return m_encoding != Encoding::Windows1252 || vireo::toWindows1252(text).has_value();
}

IniDocument::Line IniDocument::makeLine(const QByteArray &raw) const
{
    Line line = parseLine(decode(raw));
    line.raw = raw;
    return line;
}

// Windows-1252 decodes every byte, so the values survive; only this can change lines that
// were not written.
void IniDocument::turnToUtf8()
{
    m_encoding = Encoding::Utf8;
    for (Line &l : m_lines)
        l.raw = l.text.toUtf8();
}

void IniDocument::insertLine(qsizetype at, const QString &text)
{
    Line line = makeLine(encode(text));
    line.eol = m_eol;
    // A last line without a line end (or with a lone CR) keeps being one.
    if (at == m_lines.size() && at > 0 && !m_lines.at(at - 1).eol.endsWith('\n')) {
        // With "\n" for new lines, adding "b=2" after an unended "a=1" gives "a=1\n" and an
        // unended "b=2". A lone CR becomes CR LF, and the new last line takes over the lone CR.
        QByteArray &before = m_lines[at - 1].eol;
        line.eol = before;
        before = before.isEmpty() ? m_eol : before + '\n';
    }
    m_lines.insert(at, line);
}

void IniDocument::removeLines(qsizetype from, qsizetype count)
{
    // Asked before the removal, while the last line is still there. When it goes, the new last
    // line gives up its line end, so the file still ends without one. Callers pass at least one
    // existing line.
    const bool lastWithoutEol = from + count == m_lines.size() && m_lines.constLast().eol.isEmpty();
    m_lines.remove(from, count);
    if (lastWithoutEol && !m_lines.isEmpty())
        m_lines.last().eol.clear();
}

// Comments and sections are recognised in the trimmed text, but "=" is sought in the untrimmed
// text because valueStart is an index into it. The first "=" splits: "a=b=c" has key "a" and value
// "b=c". A "[" line without "]" stays Other, even with a "=" in it.
IniDocument::Line IniDocument::parseLine(const QString &text)
{
    Line line;
    line.text = text;
    const QString t = text.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#'))
        return line;
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        if (close > 0) {
            line.kind = Kind::Section;
            line.name = t.mid(1, close - 1).trimmed();
        }
        return line;
    }
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0)
        return line;
    const QString key = text.left(eq).trimmed();
    if (key.isEmpty())
        return line;
    line.kind = Kind::Entry;
    line.name = key;
    line.valueStart = eq + 1;
    return line;
}

// The span runs from the header up to the next section line of any name: for "[a]", "x=1", "[b]"
// the section a has header 0 and end 2.
IniDocument::Span IniDocument::findSection(const QString &section) const
{
    Span span;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line &l = m_lines.at(i);
        if (l.kind != Kind::Section)
            continue;
        if (span.header >= 0) {
            span.end = i;
            return span;
        }
        if (sameName(l.name, section))
            span.header = i;
    }
    if (span.header >= 0)
        span.end = m_lines.size();
    return span;
}

// The first matching line wins. Entries above the first section line lie in no span and cannot be
// found.
qsizetype IniDocument::findKey(const Span &span, const QString &key) const
{
    if (span.header < 0)
        return -1;
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        const Line &l = m_lines.at(i);
        if (l.kind == Kind::Entry && sameName(l.name, key))
            return i;
    }
    return -1;
}

bool IniDocument::sectionExists(const QString &section) const
{
    return findSection(section).header >= 0;
}

bool IniDocument::valueExists(const QString &section, const QString &key) const
{
    return findKey(findSection(section), key) >= 0;
}

std::optional<QString> IniDocument::value(const QString &section, const QString &key) const
{
    const qsizetype i = findKey(findSection(section), key);
    if (i < 0)
        return std::nullopt;
    const Line &l = m_lines.at(i);
    // For "k=" valueStart equals the length and the result is an empty string, not nullopt, so
    // readString() does not use its default.
    return l.text.mid(l.valueStart).trimmed();
}

QString IniDocument::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

QStringList IniDocument::sections() const
{
    QStringList out;
    for (const Line &l : m_lines) {
        if (l.kind == Kind::Section && !out.contains(l.name, Qt::CaseInsensitive))
            out.append(l.name);
    }
    return out;
}

QStringList IniDocument::keys(const QString &section) const
{
    QStringList out;
    for (const auto &kv : sectionValues(section))
        out.append(kv.first);
    return out;
}

QList<QPair<QString, QString>> IniDocument::sectionValues(const QString &section) const
{
    QList<QPair<QString, QString>> out;
    const Span span = findSection(section);
    if (span.header < 0)
        return out;
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        const Line &l = m_lines.at(i);
        if (l.kind != Kind::Entry)
            continue;
        // A key written twice reads as its first line, as value() does.
        bool seen = false;
        for (const auto &kv : out)
            seen = seen || sameName(kv.first, l.name);
        if (!seen)
            out.append({l.name, l.text.mid(l.valueStart).trimmed()});
    }
    return out;
}

void IniDocument::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString s = section.trimmed();
    const QString k = key.trimmed();
    if (s.isEmpty() || hasLineBreak(s) || s.contains(u']'))
        invalid(u"Nome de seção inválido no arquivo de configuração: \"%1\"."_s.arg(section));
    if (k.isEmpty() || hasLineBreak(k) || k.contains(u'=') || k.startsWith(u'[') || k.startsWith(u';')
        || k.startsWith(u'#'))
        invalid(u"Nome de chave inválido no arquivo de configuração: \"%1\"."_s.arg(key));
    if (hasLineBreak(value))
        invalid(u"O valor da chave \"%1\" não pode ter quebras de linha."_s.arg(key));

    // Done before any new bytes are built, since a change of encoding rewrites raw in every line.
    if (!holds(s) || !holds(k) || !holds(value))
        turnToUtf8();

    const Span span = findSection(s);
    const qsizetype at = findKey(span, k);
    if (at >= 0) {
        Line &l = m_lines[at];
        // Keep the bytes up to "=" and the blanks after it, so the key keeps its spelling.
        const qsizetype eq = l.raw.indexOf('=');
        if (eq < 0) {
            const QByteArray eol = l.eol;
            l = makeLine(encode(l.text.left(l.valueStart) + value));
            l.eol = eol;
            return;
        }
        // In "k = old" the value starts at index 4, so "k = " is kept. With nothing but blanks
        // after "=", the new value goes right after "=".
        qsizetype valueAt = eq + 1;
        while (valueAt < l.raw.size() && (l.raw.at(valueAt) == ' ' || l.raw.at(valueAt) == '\t'))
            ++valueAt;
        if (valueAt == l.raw.size())
            valueAt = eq + 1;
        // makeLine() leaves eol empty, so the old one is carried over.
        const QByteArray eol = l.eol;
        l = makeLine(l.raw.left(valueAt) + encode(value));
        l.eol = eol;
        return;
    }
    const QString entry = k + u'=' + value;
    if (span.header >= 0) {
        // With no entry yet, the key goes right under the header. Otherwise blank lines and
        // comments after the last entry stay below the new key.
        qsizetype last = span.header;
        for (qsizetype i = span.header + 1; i < span.end; ++i) {
            if (m_lines.at(i).kind == Kind::Entry)
                last = i;
        }
        insertLine(last + 1, entry);
        return;
    }
    if (!m_lines.isEmpty() && !m_lines.constLast().text.trimmed().isEmpty())
        insertLine(m_lines.size(), QString());
    insertLine(m_lines.size(), u'[' + s + u']');
    insertLine(m_lines.size(), entry);
}

bool IniDocument::deleteKey(const QString &section, const QString &key)
{
    const qsizetype i = findKey(findSection(section), key);
    if (i < 0)
        return false;
    removeLines(i, 1);
    return true;
}

bool IniDocument::eraseSection(const QString &section)
{
    bool erased = false;
    // Each removal moves the lines after it, so the section is searched again. Going on until none
    // is left keeps a second section of the same name from taking the place of the first.
    for (Span span = findSection(section); span.header >= 0; span = findSection(section)) {
        removeLines(span.header, span.end - span.header);
        erased = true;
    }
    return erased;
}

} // namespace vireo::os

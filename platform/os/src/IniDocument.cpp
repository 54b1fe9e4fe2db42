#include "vireo/os/IniDocument.h"

#include "vireo/os/IniError.h"

#include "vireo/Windows1252.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace vireo::os {

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString &s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

void invalid(const QString &message)
{
    throw IniError(QString(), message);
}

QString nativeEol()
{
#ifdef Q_OS_WIN
    return u"\r\n"_s;
#else
    return u"\n"_s;
#endif
}

} // namespace

IniDocument::IniDocument() : m_eol(nativeEol()) {}

IniDocument IniDocument::fromBytes(const QByteArray &bytes)
{
    IniDocument doc;
    QByteArrayView body(bytes);
    QString text;
    if (body.startsWith("\xEF\xBB\xBF")) {
        doc.m_encoding = Encoding::Utf8WithBom;
        body = body.sliced(3);
        text = QString::fromUtf8(body);
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8(body);
        if (utf8.hasError()) {
            doc.m_encoding = Encoding::Windows1252;
            text = vireo::fromWindows1252(body);
        }
    }
    if (text.isEmpty())
        return doc;

    const qsizetype firstLf = text.indexOf(u'\n');
    if (firstLf >= 0)
        doc.m_eol = firstLf > 0 && text.at(firstLf - 1) == u'\r' ? u"\r\n"_s : u"\n"_s;
    doc.m_finalEol = text.endsWith(u'\n');
    if (doc.m_finalEol)
        text.chop(1);
    const QStringList lines = text.split(u'\n');
    doc.m_lines.reserve(lines.size());
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        doc.m_lines.append(parseLine(line));
    }
    return doc;
}

QByteArray IniDocument::toBytes() const
{
    QString text;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (i > 0)
            text += m_eol;
        text += m_lines.at(i).text;
    }
    if (!m_lines.isEmpty() && m_finalEol)
        text += m_eol;

    if (m_encoding == Encoding::Windows1252) {
        if (auto bytes = vireo::toWindows1252(text))
            return *bytes;
    }
    QByteArray out = text.toUtf8();
    if (m_encoding == Encoding::Utf8WithBom)
        out.prepend("\xEF\xBB\xBF");
    return out;
}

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

    const Span span = findSection(s);
    const qsizetype at = findKey(span, k);
    if (at >= 0) {
        Line &l = m_lines[at];
        // Keep the key's spelling and the blank the line had after "=".
        const QString rest = l.text.mid(l.valueStart);
        qsizetype blanks = 0;
        while (blanks < rest.size() && rest.at(blanks).isSpace())
            ++blanks;
        if (blanks == rest.size())
            blanks = 0;
        l = parseLine(l.text.left(l.valueStart) + rest.left(blanks) + value);
        return;
    }
    const Line entry = parseLine(k + u'=' + value);
    if (span.header >= 0) {
        qsizetype last = span.header;
        for (qsizetype i = span.header + 1; i < span.end; ++i) {
            if (m_lines.at(i).kind == Kind::Entry)
                last = i;
        }
        m_lines.insert(last + 1, entry);
        return;
    }
    if (!m_lines.isEmpty() && !m_lines.constLast().text.trimmed().isEmpty())
        m_lines.append(parseLine(QString()));
    m_lines.append(parseLine(u'[' + s + u']'));
    m_lines.append(entry);
}

bool IniDocument::deleteKey(const QString &section, const QString &key)
{
    const qsizetype i = findKey(findSection(section), key);
    if (i < 0)
        return false;
    m_lines.removeAt(i);
    return true;
}

bool IniDocument::eraseSection(const QString &section)
{
    bool erased = false;
    for (Span span = findSection(section); span.header >= 0; span = findSection(section)) {
        m_lines.remove(span.header, span.end - span.header);
        erased = true;
    }
    return erased;
}

} // namespace vireo::os

/*
 * Reads an XML data packet as a stream of rows. The constructor consumes everything up to the
 * start of ROWDATA and builds the field list on the way; next() then continues from that point and
 * hands over one row per call, its values in field order. Both take their tokens from nextToken(),
 * which has feed() pass another chunk of the device to the parser whenever the input runs out. The
 * first chunk settles the character encoding for the whole file. Errors met on the way end in
 * fail(), which adds the position and throws.
 */
#include "vireo/db/DataPacketReader.h"

#include "vireo/db/DataPacketError.h"
#include "vireo/db/WallClock.h"
#include "vireo/Windows1252.h"

#include <QDateTime>
#include <QIODevice>
#include <QLocale>
#include <QRegularExpression>

#include <array>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace vireo::db {

namespace {

// Bytes asked of the device at a time. A chunk may end inside a tag or a character; the parser and
// the UTF-8 decoder carry the rest over to the next one.
constexpr qint64 kChunk = 64 * 1024;

// Names and keywords of the packet are compared without regard to case, so "RowData" and "ROWDATA"
// are the same element.
bool is(QStringView a, QLatin1StringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
bool is(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString attribute(const QXmlStreamAttributes &attrs, QLatin1StringView name)
{
    for (const QXmlStreamAttribute &a : attrs)
        if (is(a.name(), name))
            return a.value().toString();
    // A missing attribute and an empty one look alike here; hasAttribute() is for the places where
    // the difference counts.
    return {};
}

// Tells presence alone, so an attribute with an empty value counts as well.
bool hasAttribute(const QXmlStreamAttributes &attrs, QLatin1StringView name)
{
    for (const QXmlStreamAttribute &a : attrs)
        if (is(a.name(), name))
            return true;
    return false;
}

// n decimal digits at pos, or -1.
int digits(QStringView s, qsizetype pos, int n)
{
    // Tested before the loop so that a short text gives -1 instead of an index past its end;
    // callers can probe fixed positions without measuring the text first.
    if (pos + n > s.size())
        return -1;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = s[pos + i];
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

// Looks at the first eight characters only and ignores what follows, so a caller that wants a date
// alone must check the length itself. Impossible dates such as 20240230 are refused by isValid().
std::optional<QDate> parseDate(QStringView s)
{
    const int y = digits(s, 0, 4), m = digits(s, 4, 2), d = digits(s, 6, 2);
    if (y < 0 || m < 0 || d < 0)
        return std::nullopt;
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// yyyymmdd, optionally followed by Thh:nn:ss and the milliseconds (with or without a "." or ",").
std::optional<QDateTime> parseDateTime(QStringView s)
{
    const auto date = parseDate(s);
    if (!date)
        return std::nullopt;
    // A date alone stands for the first moment of that day in the local zone.
    if (s.size() == 8)
        return date->startOfDay();
    // The layout is fixed: the separator at position 8 and colons at 11 and 14, with 17 characters
    // up to the seconds. Later steps rely on this minimum length.
    if (s.size() < 17 || (s[8] != u'T' && s[8] != u't' && s[8] != u' ') || s[11] != u':' || s[14] != u':')
        return std::nullopt;
    const int h = digits(s, 9, 2), mi = digits(s, 12, 2), sec = digits(s, 15, 2);
    if (h < 0 || mi < 0 || sec < 0)
        return std::nullopt;
    qsizetype pos = 17;
    int ms = 0;
    if (pos < s.size() && (s[pos] == u'.' || s[pos] == u','))
        ++pos;
    const qsizetype msDigits = s.size() - pos;
    if (msDigits > 0) {
        if (msDigits > 3)
            return std::nullopt;
        ms = digits(s, pos, int(msDigits));
        if (ms < 0)
            return std::nullopt;
        // The digits are a decimal fraction, so missing places are filled on the right: "5"
        // becomes 500 and "25" becomes 250, while "123" stays as it is.
        for (qsizetype i = msDigits; i < 3; ++i)
            ms *= 10;
    } else if (pos != s.size()) {
        return std::nullopt;
    }
    const QTime time(h, mi, sec, ms);
    if (!time.isValid())
        return std::nullopt;
    // A plain local QDateTime would not be valid for a time the zone skips, and a stored value
    // would be lost; wallClock() keeps it.
    return wallClock(*date, time);
}

// Serves the error messages only. The three text types all show as "string", including the text
// BLOB, although the file declares that one as bin.hex.
QString typeText(PacketFieldType t)
{
    switch (t) {
    case PacketFieldType::I2: return u"i2"_s;
    case PacketFieldType::I4: return u"i4"_s;
    case PacketFieldType::I8: return u"i8"_s;
    case PacketFieldType::R8: return u"r8"_s;
    case PacketFieldType::DateTime: return u"dateTime"_s;
    case PacketFieldType::Date: return u"date"_s;
    case PacketFieldType::Boolean: return u"boolean"_s;
    case PacketFieldType::BinaryBlob: return u"bin.hex"_s;
    default: return u"string"_s;
    }
}

// The UTF-8 bytes of Windows-1252 text; ASCII passes as it is. Each byte above 0x7F has its
// sequence in a table made once from the code page's own decoder.
QByteArray utf8FromWindows1252(const QByteArray &bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    // Pure ASCII is the same in both encodings, so the chunk is returned without a conversion.
    if (i == bytes.size())
        return bytes;
    struct Sequencia
    {
        char bytes[3];
        unsigned char tamanho;
    };
    static const std::array<Sequencia, 128> tabela = [] {
        std::array<Sequencia, 128> t{};
        for (int b = 0x80; b < 0x100; ++b) {
            const char c = char(b);
            // Each of the 128 upper bytes is decoded alone. Its character lies in the Basic
            // Multilingual Plane, so its UTF-8 form takes at most the three bytes that Sequencia
            // has room for.
            const QByteArray u = vireo::fromWindows1252(QByteArrayView(&c, 1)).toUtf8();
            Sequencia &s = t[size_t(b - 0x80)];
            s.tamanho = static_cast<unsigned char>(u.size());
            std::memcpy(s.bytes, u.constData(), size_t(u.size()));
        }
        return t;
    }();
    // Room for the worst case: one byte for each of the leading ASCII ones and three for each byte
    // after them. "aé" has i = 1 and reserves 2 + 1 * 2 = 4 bytes, of which 3 are used once é has
    // become two.
    QByteArray out(bytes.size() + (bytes.size() - i) * 2, Qt::Uninitialized);
    char *p = out.data();
    std::memcpy(p, bytes.constData(), size_t(i));
    p += i;
    for (const char *b = bytes.constData() + i, *fim = bytes.constData() + bytes.size(); b != fim; ++b) {
        const auto u = static_cast<unsigned char>(*b);
        if (u < 0x80) {
            *p++ = *b;
            continue;
        }
        const Sequencia &s = tabela[u - 0x80];
        // Three bytes are copied whatever the length, which is cheaper than a variable copy; the
        // pointer moves by the real length, so the next character overwrites the surplus. The
        // reserve of three per byte keeps this inside the buffer.
        std::memcpy(p, s.bytes, 3);
        p += s.tamanho;
    }
    out.truncate(p - out.constData());
    return out;
}

} // namespace

// Leaves the parser on the start of ROWDATA, where next() takes over. The columns must therefore
// come before the rows in the file, as the rows are understood through them.
DataPacketReader::DataPacketReader(QIODevice &in) : m_in(in)
{
    // No document type: it is the door to entity expansion, and real packets have none.
    m_xml.setEntityExpansionLimit(0);
    bool inFields = false;
    for (;;) {
        const auto t = nextToken();
        if (t == QXmlStreamReader::EndDocument)
            fail(u"o arquivo terminou antes dos registros."_s);
        if (t == QXmlStreamReader::EndElement && is(m_xml.name(), QLatin1StringView("FIELDS")))
            inFields = false;
        if (t != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = m_xml.name();
        if (is(name, QLatin1StringView("FIELDS"))) {
            inFields = true;
        } else if (is(name, QLatin1StringView("FIELD"))) {
            if (!inFields)
                fail(u"coluna fora da lista de colunas."_s);
            readField();
        } else if (is(name, QLatin1StringView("PARAMS"))) {
            readParams();
        } else if (is(name, QLatin1StringView("ROWDATA"))) {
            break;
        } else if (is(name, QLatin1StringView("ROW"))) {
            fail(u"registro fora da lista de registros."_s);
        } else if (m_xml.tokenType() == QXmlStreamReader::StartElement && m_fields.empty()
                   && !is(name, QLatin1StringView("DATAPACKET")) && !is(name, QLatin1StringView("METADATA"))) {
            // Applies only while no column is known, so a file of another kind is refused at its
            // first element; once columns are known, unknown elements before ROWDATA are passed
            // over.
            fail(u"não é um arquivo de dados (elemento %1)."_s.arg(name.toString()));
        }
    }
    if (m_fields.empty())
        fail(u"o arquivo não descreve nenhuma coluna."_s);
}

void DataPacketReader::readField()
{
    const QXmlStreamAttributes a = m_xml.attributes();
    PacketField f;
    f.name = attribute(a, QLatin1StringView("attrname"));
    if (f.name.isEmpty())
        fail(u"coluna sem nome."_s);
    const QString type = attribute(a, QLatin1StringView("fieldtype"));
    const QString sub = attribute(a, QLatin1StringView("SUBTYPE"));
    // Unsigned types move up to the next signed type that holds their whole range: ui2 reaches
    // 65535, too much for 16 bits, and becomes I4; ui4 becomes I8 for the same reason. A bin.hex
    // column is text or binary according to its SUBTYPE.
    if (is(type, QLatin1StringView("string")) || is(type, QLatin1StringView("string.uni")))
        f.type = is(sub, QLatin1StringView("FixedChar")) ? PacketFieldType::FixedChar : PacketFieldType::String;
    else if (is(type, QLatin1StringView("i1")) || is(type, QLatin1StringView("ui1")) || is(type, QLatin1StringView("i2")))
        f.type = PacketFieldType::I2;
    else if (is(type, QLatin1StringView("ui2")) || is(type, QLatin1StringView("i4")))
        f.type = PacketFieldType::I4;
    else if (is(type, QLatin1StringView("ui4")) || is(type, QLatin1StringView("i8")))
        f.type = PacketFieldType::I8;
    else if (is(type, QLatin1StringView("r8")) || is(type, QLatin1StringView("r4")) || is(type, QLatin1StringView("fixed")))
        f.type = PacketFieldType::R8;
    else if (is(type, QLatin1StringView("dateTime")) || is(type, QLatin1StringView("SQLdateTime")))
        f.type = PacketFieldType::DateTime;
    else if (is(type, QLatin1StringView("date")))
        f.type = PacketFieldType::Date;
    else if (is(type, QLatin1StringView("boolean")))
        f.type = PacketFieldType::Boolean;
    else if (is(type, QLatin1StringView("bin.hex")))
        f.type = is(sub, QLatin1StringView("Text")) || is(sub, QLatin1StringView("WideText")) ? PacketFieldType::TextBlob
                                                                                             : PacketFieldType::BinaryBlob;
    else if (is(type, QLatin1StringView("nested")))
        fail(u"a coluna %1 é um conjunto de dados aninhado, que não é aceito."_s.arg(f.name));
    else
        fail(u"a coluna %1 tem o tipo desconhecido \"%2\"."_s.arg(f.name, type));
    // A missing or unreadable WIDTH gives 0.
    f.width = attribute(a, QLatin1StringView("WIDTH")).toInt();
    f.required = is(attribute(a, QLatin1StringView("required")), QLatin1StringView("true"));
    // The key is in upper case, as in fieldIndex(), so "Nome" and "NOME" count as the same column
    // and the second is refused. The index stored is the position the field takes in m_fields just
    // below.
    const QString key = f.name.toUpper();
    if (m_byName.contains(key))
        fail(u"a coluna %1 aparece duas vezes."_s.arg(f.name));
    m_byName.insert(key, int(m_fields.size()));
    m_fields.push_back(std::move(f));
}

void DataPacketReader::readParams()
{
    // A change log holds edits that were never applied: its rows are not the table.
    if (hasAttribute(m_xml.attributes(), QLatin1StringView("CHANGE_LOG")))
        fail(u"o arquivo contém um registro de alterações pendentes (CHANGE_LOG), que não é aceito."_s);
}

// Gives -1 for a name the file does not describe.
int DataPacketReader::fieldIndex(const QString &name) const { return m_byName.value(name.toUpper(), -1); }

// Fills row with one value per field and returns true, or returns false at the end of ROWDATA and
// on every call after that. The caller may pass the same vector each time, since its old contents
// are replaced.
bool DataPacketReader::next(std::vector<Value> &row)
{
    if (m_done)
        return false;
    for (;;) {
        const auto t = nextToken();
        if (t == QXmlStreamReader::EndDocument)
            fail(u"o arquivo terminou no meio dos registros."_s);
        if (t == QXmlStreamReader::EndElement && is(m_xml.name(), QLatin1StringView("ROWDATA"))) {
            m_done = true;
            return false;
        }
        if (t != QXmlStreamReader::StartElement)
            continue;
        if (!is(m_xml.name(), QLatin1StringView("ROW")))
            fail(u"elemento inesperado %1 entre os registros."_s.arg(m_xml.name().toString()));
        ++m_row;
        // Everything starts as null because the packet leaves null columns out of the ROW element;
        // only the attributes present overwrite their place.
        row.assign(m_fields.size(), Value());
        const QXmlStreamAttributes attrs = m_xml.attributes();
        // Attributes come in the fields' order, the nulls left out: the fields after the
        // previous one are tried first.
        size_t seguinte = 0;
        for (const QXmlStreamAttribute &a : attrs) {
            if (is(a.name(), QLatin1StringView("RowState")))
                fail(u"o arquivo contém um registro de alterações pendentes (RowState), que não é aceito."_s);
            int i = -1;
            // Looks at up to eight fields from the expected position, which spares the hash lookup
            // and its upper-case copy. With fields A, B, C and a null B, the attribute C is found
            // on the second try after A. An attribute out of order falls through to fieldIndex().
            for (size_t j = seguinte; j < m_fields.size() && j < seguinte + 8 && i < 0; ++j)
                if (a.name().size() == m_fields[j].name.size() && is(a.name(), m_fields[j].name))
                    i = int(j);
            if (i < 0)
                i = fieldIndex(a.name().toString());
            if (i < 0)
                fail(u"o registro tem a coluna %1, que o arquivo não descreve."_s.arg(a.name().toString()));
            seguinte = size_t(i) + 1;
            const PacketField &f = m_fields[size_t(i)];
            // parseValue() knows neither the column nor the row, so its error is caught here and
            // raised again with both.
            try {
                row[size_t(i)] = parseValue(f, a.value());
            } catch (const DataPacketError &e) {
                fail(u"coluna %1: %2"_s.arg(f.name, e.message()));
            }
        }
        return true;
    }
}

// Converts one attribute's text to the value type of its field. Text is kept exactly as it stands,
// blanks included; the numeric, date and boolean types ignore blanks around the value.
Value DataPacketReader::parseValue(const PacketField &field, QStringView text)
{
    const auto bad = [&] {
        return DataPacketError(u"valor \"%1\" inválido para o tipo %2."_s.arg(text.left(40).toString(), typeText(field.type)));
    };
    switch (field.type) {
    case PacketFieldType::String:
    case PacketFieldType::FixedChar:
    case PacketFieldType::TextBlob:
        return text.toString();
    case PacketFieldType::I2:
    case PacketFieldType::I4:
    case PacketFieldType::I8: {
        bool ok = false;
        const qint64 v = text.trimmed().toLongLong(&ok);
        if (!ok)
            throw bad();
        // The number is read as 64 bits and then held to the declared type, so 40000 in an i2
        // column is an error and not a wrapped negative number.
        const qint64 lo = field.type == PacketFieldType::I2 ? std::numeric_limits<qint16>::min()
                          : field.type == PacketFieldType::I4 ? std::numeric_limits<qint32>::min()
                                                              : std::numeric_limits<qint64>::min();
        const qint64 hi = field.type == PacketFieldType::I2 ? std::numeric_limits<qint16>::max()
                          : field.type == PacketFieldType::I4 ? std::numeric_limits<qint32>::max()
                                                              : std::numeric_limits<qint64>::max();
        if (v < lo || v > hi)
            throw DataPacketError(u"valor %1 fora do intervalo do tipo %2."_s.arg(v).arg(typeText(field.type)));
        if (field.type == PacketFieldType::I8)
            return Value(v);
        // Both smaller types travel as int, the form Value uses for SMALLINT and INTEGER.
        return Value(int(v));
    }
    case PacketFieldType::R8: {
        bool ok = false;
        // The C locale fixes the decimal point whatever the user's settings are. Infinities and
        // NaN are refused even if the parser takes them.
        const double d = QLocale::c().toDouble(text.trimmed(), &ok);
        if (!ok || !std::isfinite(d))
            throw bad();
        return Value(d);
    }
    case PacketFieldType::DateTime: {
        const auto dt = parseDateTime(text.trimmed());
        if (!dt)
            throw bad();
        return Value(*dt);
    }
    case PacketFieldType::Date: {
        const QStringView s = text.trimmed();
        // A date column may also carry a time, which is checked and then dropped:
        // "20240131T10:20:30" gives 2024-01-31.
        const auto d = s.size() == 8 ? parseDate(s) : std::nullopt;
        if (!d) {
            if (const auto dt = parseDateTime(s))
                return Value(dt->date());
            throw bad();
        }
        return Value(*d);
    }
    case PacketFieldType::Boolean: {
        const QStringView s = text.trimmed();
        if (is(s, QLatin1StringView("true")) || s == u"1")
            return Value(true);
        if (is(s, QLatin1StringView("false")) || s == u"0")
            return Value(false);
        throw bad();
    }
    case PacketFieldType::BinaryBlob: {
        // The content is base64, the same form DataPacketWriter writes. A character outside that
        // alphabet is an error; without the option it would be skipped and the bytes would change
        // unnoticed.
        const auto r = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!r)
            throw bad();
        return Value(*r);
    }
    }
    throw bad();
}

// The one place where the parser advances. It returns only valid tokens: lack of input is met with
// feed(), and document types, unresolved entities and XML errors end in fail().
QXmlStreamReader::TokenType DataPacketReader::nextToken()
{
    for (;;) {
        const auto t = m_xml.readNext();
        if (t == QXmlStreamReader::DTD)
            fail(u"declarações de tipo de documento (DOCTYPE) não são aceitas."_s);
        if (t == QXmlStreamReader::EntityReference)
            fail(u"referência a entidade desconhecida."_s);
        if (t != QXmlStreamReader::Invalid)
            return t;
        // Running out of input is not final while the device has more: after feed() the parser
        // resumes where it stopped, even in the middle of a tag.
        if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && feed())
            continue;
        // Qt's own words are English: say what it means, keep them for the details.
        if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            fail(u"o arquivo termina antes do fim dos dados (está incompleto)."_s);
        if (m_xml.error() == QXmlStreamReader::NotWellFormedError)
            fail(u"o conteúdo não é um XML bem formado (%1)."_s.arg(m_xml.errorString()));
        fail(m_xml.errorString());
    }
}

// Hands the next chunk to the parser, converted if needed, and returns false when the device gives
// no more bytes.
bool DataPacketReader::feed()
{
    QByteArray bytes = m_in.read(kChunk);
    if (bytes.isEmpty()) {
        if (m_utf8 && m_utf8Decoder.hasError())
            fail(u"texto UTF-8 inválido."_s);
        return false;
    }
    // The encoding is decided once, on the first chunk, because the later ones carry no sign of
    // it.
    if (!m_sniffed) {
        m_sniffed = true;
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            m_utf8 = true;
            bytes.remove(0, 3);
        } else if (bytes.startsWith("<?xml")) {
            const qsizetype end = bytes.indexOf("?>");
            static const QRegularExpression enc(u"encoding\\s*=\\s*[\"']([^\"']*)[\"']"_s,
                                                QRegularExpression::CaseInsensitiveOption);
            // The declaration is plain ASCII in either encoding, so it can be read as Latin-1
            // before the choice is made. If its end is not in the chunk, the first 200 bytes are
            // searched.
            const auto m = enc.match(QString::fromLatin1(bytes.left(end < 0 ? 200 : end)));
            // A declaration that names no encoding, or another one, means Windows-1252.
            // DataPacketWriter's files are of this kind.
            m_utf8 = m.hasMatch() && (is(m.captured(1), QLatin1StringView("utf-8")) || is(m.captured(1), QLatin1StringView("utf8")));
        }
    }
    if (!m_locked) {
        // Text handed over once makes the reader take every later byte as UTF-8, whatever
        // the declaration says.
        m_xml.addData(QString());
        m_locked = true;
    }
    if (m_utf8) {
        // The decoder keeps its state between calls, so a character split over two chunks, such as
        // é with C3 at the end of one and A9 at the start of the next, is put together.
        const QString text = m_utf8Decoder.decode(bytes);
        if (m_utf8Decoder.hasError())
            fail(u"texto UTF-8 inválido."_s);
        m_xml.addData(text);
    } else {
        m_xml.addData(utf8FromWindows1252(bytes));
    }
    return true;
}

void DataPacketReader::fail(const QString &why) const
{
    QString where = u"linha %1"_s.arg(m_xml.lineNumber());
    if (m_row > 0)
        where += u", registro %1"_s.arg(m_row);
    throw DataPacketError(u"Arquivo de dados inválido (%1): %2"_s.arg(where, why));
}

} // namespace vireo::db

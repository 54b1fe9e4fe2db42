/*
 * Writes rows as an XML data packet in Windows-1252. The constructor puts the header and column
 * list into a buffer, each writeRow() adds one ROW element, and finish() closes the document;
 * flush() passes the buffer to the device when it is large enough or the document ends. Rows come
 * either as decoded values or straight from a statement's buffers, which saves the conversions.
 * Each value tries the shortest route first, appendRaw() and then appendValue(), with valueText()
 * for what is left, and all routes must give the same characters.
 */
#include "vireo/db/DataPacketWriter.h"

#include "Internal.h"

#include "vireo/db/DataPacketError.h"
#include "vireo/db/Statement.h"
#include "vireo/Windows1252.h"

#include <QDateTime>
#include <QIODevice>
#include <QLocale>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include <ibase.h>

using namespace Qt::StringLiterals;

namespace vireo::db {

namespace {

// The buffer is handed over once it holds this much. It is checked between rows only, so a row
// with a large BLOB can make it grow well beyond.
constexpr qsizetype kFlushAt = 64 * 1024;

QByteArray fieldTypeAttributes(const PacketField &f)
{
    switch (f.type) {
    case PacketFieldType::String:
        return "fieldtype=\"string\" WIDTH=\"" + QByteArray::number(f.width) + '"';
    case PacketFieldType::FixedChar:
        return "fieldtype=\"string\" SUBTYPE=\"FixedChar\" WIDTH=\"" + QByteArray::number(f.width) + '"';
    case PacketFieldType::I2:
        return "fieldtype=\"i2\"";
    case PacketFieldType::I4:
        return "fieldtype=\"i4\"";
    case PacketFieldType::I8:
        return "fieldtype=\"i8\"";
    case PacketFieldType::R8:
        return "fieldtype=\"r8\"";
    case PacketFieldType::DateTime:
        return "fieldtype=\"dateTime\"";
    case PacketFieldType::Date:
        return "fieldtype=\"date\"";
    // A text BLOB is declared as bin.hex but written as escaped text; the SUBTYPE is what tells
    // the reader not to decode it as binary.
    case PacketFieldType::TextBlob:
        return "fieldtype=\"bin.hex\" SUBTYPE=\"Text\"";
    case PacketFieldType::BinaryBlob:
        return "fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"";
    case PacketFieldType::Boolean:
        return "fieldtype=\"boolean\"";
    }
    return {};
}

} // namespace

DataPacketWriter::DataPacketWriter(QIODevice &out, std::vector<PacketField> fields) : m_out(out), m_fields(std::move(fields))
{
    // The extra 4096 bytes leave room for the row that crosses the limit, so that ordinary rows do
    // not make the buffer grow.
    m_buffer.reserve(kFlushAt + 4096);
    m_buffer += "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    m_attrStarts.reserve(m_fields.size());
    for (const PacketField &f : m_fields) {
        QByteArray name;
        for (QChar c : f.name) {
            const int b = vireo::windows1252Byte(c.unicode());
            // The name becomes an attribute name in every row, where it cannot be escaped as a
            // value can. A name with a blank or a sign, or outside the code page, is therefore
            // refused before any row is written.
            if (b < 0 || !(c.isLetterOrNumber() || c == u'_'))
                throw DataPacketError(u"Nome de coluna que o arquivo não comporta: %1"_s.arg(f.name));
            name += char(b);
        }
        // The start of each attribute is built once, for example a blank followed by ID=" for the
        // column ID, and then copied for every row.
        m_attrStarts.push_back(' ' + name + "=\"");
        m_buffer += "<FIELD attrname=\"" + name + "\" " + fieldTypeAttributes(f);
        if (f.required)
            m_buffer += " required=\"true\"";
        m_buffer += "/>";
    }
    m_buffer += "</FIELDS><PARAMS/></METADATA><ROWDATA>";
}

// Destruction writes nothing: a caller that wants a complete file must call finish() first.
DataPacketWriter::~DataPacketWriter() = default;

// Gives the text of a value before escaping. It is the general route for values whose type differs
// from the usual one of the field, and it sets the format that the faster routes repeat. The value
// must not be null; writeRow() leaves those out.
QString DataPacketWriter::valueText(const PacketField &field, const Value &value)
{
    switch (field.type) {
    case PacketFieldType::String:
    case PacketFieldType::FixedChar:
    case PacketFieldType::TextBlob:
        if (value.typeId() == QMetaType::QByteArray)
            return vireo::fromWindows1252(*static_cast<const QByteArray *>(value.constData()));
        return value.toString();
    case PacketFieldType::I2:
    case PacketFieldType::I4:
    case PacketFieldType::I8:
        return QString::number(value.toLongLong());
    case PacketFieldType::R8: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            throw DataPacketError(u"Valor numérico inválido na coluna %1."_s.arg(field.name));
        // The shortest form that reads back as the same double, so 0.1 is written as 0.1 and
        // nothing is lost.
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case PacketFieldType::DateTime: {
        const QDateTime dt = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        if (!dt.isValid())
            throw DataPacketError(u"Data inválida na coluna %1."_s.arg(field.name));
        // The milliseconds follow the seconds without a separator, a form DataPacketReader
        // accepts: 10:20:30.123 gives T10:20:30123.
        return dt.toString(u"yyyyMMdd'T'HH:mm:sszzz"_s);
    }
    case PacketFieldType::Date: {
        const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        if (!d.isValid())
            throw DataPacketError(u"Data inválida na coluna %1."_s.arg(field.name));
        return d.toString(u"yyyyMMdd"_s);
    }
    case PacketFieldType::BinaryBlob:
        return QString::fromLatin1(value.toByteArray().toBase64());
    case PacketFieldType::Boolean:
        return value.toBool() ? u"TRUE"_s : u"FALSE"_s;
    }
    return {};
}

void DataPacketWriter::appendEscaped(QStringView text)
{
    // The plain characters, one byte each, go straight into the buffer; the first other one
    // goes the long way with the rest of the text.
    const qsizetype antes = m_buffer.size();
    // Room for the whole text is made first and cut back to the part really copied, which avoids a
    // growth check per character.
    m_buffer.resize(antes + text.size());
    char *d = m_buffer.data() + antes;
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // From 0xA0 to 0xFF the code page equals Latin-1, so the code unit is the byte. From 0x80
        // to 0x9F it does not: the byte 0x80 is the euro sign, U+20AC, so this range must take the
        // route through windows1252Byte().
        if (u < 0x20 || u == u'&' || u == u'<' || u == u'>' || u == u'"' || (u >= 0x7F && u < 0xA0) || u > 0xFF)
            break;
        *d++ = char(u);
    }
    m_buffer.resize(antes + i);
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        switch (u) {
        case u'&': m_buffer += "&amp;"; continue;
        case u'<': m_buffer += "&lt;"; continue;
        case u'>': m_buffer += "&gt;"; continue;
        case u'"': m_buffer += "&quot;"; continue;
        // Line breaks and tabs go as references because an XML parser turns bare ones inside an
        // attribute into blanks.
        case u'\r': m_buffer += "&#013;"; continue;
        case u'\n': m_buffer += "&#010;"; continue;
        case u'\t': m_buffer += "&#009;"; continue;
        default: break;
        }
        // XML has no way to carry the other control characters, not even as references.
        if (u < 0x20)
            throw DataPacketError(u"Caractere de controle (código %1) que o arquivo não comporta."_s.arg(int(u)));
        if (const int b = vireo::windows1252Byte(u); b >= 0) {
            m_buffer += char(b);
            continue;
        }
        // A character outside the code page travels as a reference to it.
        char32_t cp = u;
        // A character above U+FFFF comes as two code units and must give a single reference: D83D
        // DE00 becomes &#128512;. The increment takes the second half, and a half without its
        // partner is refused.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            cp = QChar::surrogateToUcs4(u, text[++i].unicode());
        else if (QChar::isSurrogate(u))
            throw DataPacketError(u"Texto com um caractere incompleto (U+%1)."_s.arg(int(u), 4, 16, QChar(u'0')));
        m_buffer += "&#" + QByteArray::number(quint32(cp)) + ';';
    }
}

void DataPacketWriter::appendEscaped(QByteArrayView bytes)
{
    // Every byte of the code page stands for itself; only the XML specials and the controls
    // change, exactly as the same text decoded would.
    const qsizetype antes = m_buffer.size();
    m_buffer.resize(antes + bytes.size());
    char *d = m_buffer.data() + antes;
    qsizetype i = 0;
    for (; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x20 || b == '&' || b == '<' || b == '>' || b == '"')
            break;
        *d++ = char(b);
    }
    m_buffer.resize(antes + i);
    // The remainder is decoded and left to the text version, so that the escaping rules exist in
    // one place. Starting at byte i is possible because each character is one byte.
    if (i < bytes.size())
        appendEscaped(vireo::fromWindows1252(bytes.sliced(i)));
}

void DataPacketWriter::appendValue(const PacketField &field, const Value &value)
{
    // The common types without a text in between: the same characters valueText gives.
    switch (field.type) {
    // The type is checked before the stored object is read in place, without a copy; other types
    // break out to valueText().
    case PacketFieldType::String:
    case PacketFieldType::FixedChar:
    case PacketFieldType::TextBlob:
        if (value.typeId() == QMetaType::QString) {
            appendEscaped(*static_cast<const QString *>(value.constData()));
            return;
        }
        if (value.typeId() == QMetaType::QByteArray) {
            appendEscaped(QByteArrayView(*static_cast<const QByteArray *>(value.constData())));
            return;
        }
        break;
    case PacketFieldType::I2:
    case PacketFieldType::I4:
    case PacketFieldType::I8: {
        // The longest 64-bit number, -9223372036854775808, has 20 characters and fits.
        std::array<char, 24> digitos{};
        const char *fim = std::to_chars(digitos.data(), digitos.data() + digitos.size(), value.toLongLong()).ptr;
        m_buffer.append(digitos.data(), fim - digitos.data());
        return;
    }
    case PacketFieldType::DateTime:
        if (value.typeId() == QMetaType::QDateTime) {
            const QDateTime &dt = *static_cast<const QDateTime *>(value.constData());
            // appendDate() adds nothing when it returns false, so the fall to valueText() below
            // cannot leave half a date in the buffer.
            if (dt.isValid() && appendDate(dt.date())) {
                const QTime t = dt.time();
                std::array<char, 13> texto{'T', char('0' + t.hour() / 10), char('0' + t.hour() % 10), ':',
                                           char('0' + t.minute() / 10), char('0' + t.minute() % 10), ':',
                                           char('0' + t.second() / 10), char('0' + t.second() % 10),
                                           char('0' + t.msec() / 100), char('0' + t.msec() / 10 % 10),
                                           char('0' + t.msec() % 10), 0};
                // Twelve characters: the T, two each for hours, minutes and seconds, two colons
                // and three for milliseconds. The closing zero stays out.
                m_buffer.append(texto.data(), 12);
                return;
            }
        }
        break;
    case PacketFieldType::Date:
        if (value.typeId() == QMetaType::QDate && appendDate(*static_cast<const QDate *>(value.constData())))
            return;
        break;
    default:
        break;
    }
    appendEscaped(valueText(field, value));
}

// Appends yyyymmdd and returns true, or leaves the buffer untouched and returns false for the
// caller to take the slower route.
bool DataPacketWriter::appendDate(const QDate &date)
{
    int ano = 0;
    int mes = 0;
    int dia = 0;
    date.getDate(&ano, &mes, &dia);
    // Years of four digits; the others as valueText writes them.
    if (!date.isValid() || ano < 1000 || ano > 9999)
        return false;
    std::array<char, 8> texto{};
    // The year is filled from its last digit backwards: 2024 gives 4, 2, 0 and 2 for the positions
    // 3 down to 0.
    for (int i = 3; i >= 0; --i, ano /= 10)
        texto[size_t(i)] = char('0' + ano % 10);
    texto[4] = char('0' + mes / 10);
    texto[5] = char('0' + mes % 10);
    texto[6] = char('0' + dia / 10);
    texto[7] = char('0' + dia % 10);
    m_buffer.append(texto.data(), 8);
    return true;
}

void DataPacketWriter::writeRow(const std::vector<Value> &row)
{
    if (m_finished)
        throw DataPacketError(u"O arquivo de dados já foi fechado."_s);
    if (row.size() != m_fields.size())
        throw DataPacketError(u"A linha tem %1 valores para %2 colunas."_s.arg(row.size()).arg(m_fields.size()));
    m_buffer += "<ROW";
    for (size_t i = 0; i < row.size(); ++i) {
        // A null is told by the absence of its attribute; the reader starts every value as null
        // and so gets it back.
        if (isNull(row[i]))
            continue;
        m_buffer += m_attrStarts[i];
        try {
            appendValue(m_fields[i], row[i]);
        } catch (const DataPacketError &e) {
            // m_rows counts finished rows, so the one in progress is the next number, starting at
            // 1.
            throw DataPacketError(u"Linha %1, coluna %2: %3"_s.arg(m_rows + 1).arg(m_fields[i].name, e.message()));
        }
        m_buffer += '"';
    }
    m_buffer += "/>";
    ++m_rows;
    flush(false);
}

// Writes the statement's current row. whenNull may name, for each field, a column of the select to
// use when the field's own is null, with -1 for none. With two fields, three columns and whenNull
// {-1, 2}, a null in column 1 is replaced by column 2.
void DataPacketWriter::writeRow(const Statement &st, const std::vector<int> &whenNull)
{
    const auto sourceOf = [&](size_t i, bool null) {
        return null && i < whenNull.size() && whenNull[i] >= 0 ? whenNull[i] : int(i);
    };
    // Columns beyond the fields are accepted only with whenNull, which is what gives them a use.
    // Otherwise the counts must match.
    if (st.columnCount() < int(m_fields.size()) || (whenNull.empty() && st.columnCount() != int(m_fields.size())))
        throw DataPacketError(u"A linha tem %1 valores para %2 colunas."_s.arg(st.columnCount()).arg(m_fields.size()));
    // Only a Windows-1252 attachment hands over the packet's own bytes.
    if (!detail::windows1252(st)) {
        const Row all = st.row();
        Row values(m_fields.size());
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = all[size_t(sourceOf(i, isNull(all[i])))];
        writeRow(values);
        return;
    }
    if (m_finished)
        throw DataPacketError(u"O arquivo de dados já foi fechado."_s);
    m_buffer += "<ROW";
    for (size_t i = 0; i < m_fields.size(); ++i) {
        detail::RawColumn c = detail::rawColumn(st, int(i));
        const int source = sourceOf(i, c.null);
        // The replacement is taken once and not followed further; if it is null too, the attribute
        // is left out.
        if (source != int(i))
            c = detail::rawColumn(st, source);
        if (c.null)
            continue;
        m_buffer += m_attrStarts[i];
        try {
            // appendRaw() refuses a column before adding anything, so the decoded value can follow
            // directly after the opening quote.
            if (!appendRaw(m_fields[i], st, c))
                appendValue(m_fields[i], detail::decodedColumn(st, source));
        } catch (const DataPacketError &e) {
            throw DataPacketError(u"Linha %1, coluna %2: %3"_s.arg(m_rows + 1).arg(m_fields[i].name, e.message()));
        }
        m_buffer += '"';
    }
    m_buffer += "/>";
    ++m_rows;
    flush(false);
}

// Writes a column from the engine's own buffer, or returns false with nothing written when the
// stored type does not suit the field. The values are copied out with memcpy because the buffer
// need not be aligned for them.
bool DataPacketWriter::appendRaw(const PacketField &field, const Statement &st, const detail::RawColumn &c)
{
    const auto *p = reinterpret_cast<const char *>(c.data);
    switch (field.type) {
    case PacketFieldType::TextBlob:
        if (c.type == SQL_BLOB) {
            // Subtype 1 is the engine's text BLOB; the others go through the decoded value.
            if (c.subType != 1)
                return false;
            appendEscaped(QByteArrayView(detail::blobBytes(st, c)));
            return true;
        }
        [[fallthrough]]; // a text BLOB the select hands over as a text
    case PacketFieldType::String:
    case PacketFieldType::FixedChar:
        if (c.octets)
            return false;
        if (c.type == SQL_TEXT) {
            // A CHAR's blanks are not part of its value.
            qsizetype e = qsizetype(c.length);
            while (e > 0 && p[e - 1] == ' ')
                --e;
            appendEscaped(QByteArrayView(p, e));
            return true;
        }
        // A VARCHAR is stored as a two-byte length followed by its characters, so blanks at its
        // end are part of the value and stay.
        if (c.type == SQL_VARYING) {
            unsigned short len;
            std::memcpy(&len, p, sizeof len);
            appendEscaped(QByteArrayView(p + sizeof len, len));
            return true;
        }
        return false;
    case PacketFieldType::I2:
    case PacketFieldType::I4:
    case PacketFieldType::I8: {
        // A scaled column stores 123.45 as the integer 12345, so its raw number is not its value.
        if (c.scale != 0)
            return false;
        qint64 x = 0;
        if (c.type == SQL_SHORT) {
            qint16 v;
            std::memcpy(&v, p, sizeof v);
            x = v;
        } else if (c.type == SQL_LONG) {
            qint32 v;
            std::memcpy(&v, p, sizeof v);
            x = v;
        } else if (c.type == SQL_INT64) {
            std::memcpy(&x, p, sizeof x);
        } else {
            return false;
        }
        std::array<char, 24> digitos{};
        const char *fim = std::to_chars(digitos.data(), digitos.data() + digitos.size(), x).ptr;
        m_buffer.append(digitos.data(), fim - digitos.data());
        return true;
    }
    case PacketFieldType::DateTime: {
        // The day and the wall-clock time as stored: a time that the local zone skips (the
        // hour a change to summer time leaves out) is a stored value like any other.
        if (c.type != SQL_TIMESTAMP)
            return false;
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, p, sizeof ts);
        // The time counts ten-thousandths of a second, 36000000 to the hour. 372301234 gives hour
        // 10, minute 620 % 60 = 20, second 37230 % 60 = 30 and 1234 / 10 = 123 milliseconds; the
        // fourth decimal is dropped.
        const quint32 t = ts.timestamp_time;
        const unsigned hora = t / 36000000u;
        // Checked before the date is appended, as a refusal afterwards would leave the date in the
        // buffer.
        if (hora > 23)
            return false;
        // The engine counts days from 17 November 1858, which is Julian day 2400001. Day 51544
        // gives 2451545, the first of January 2000.
        if (!appendDate(QDate::fromJulianDay(qint64(ts.timestamp_date) + 2400001)))
            return false;
        const unsigned minuto = t / 600000u % 60;
        const unsigned segundo = t / 10000u % 60;
        const unsigned ms = t % 10000u / 10;
        const std::array<char, 13> texto{'T', char('0' + hora / 10), char('0' + hora % 10), ':',
                                         char('0' + minuto / 10), char('0' + minuto % 10), ':',
                                         char('0' + segundo / 10), char('0' + segundo % 10),
                                         char('0' + ms / 100), char('0' + ms / 10 % 10), char('0' + ms % 10), 0};
        m_buffer.append(texto.data(), 12);
        return true;
    }
    case PacketFieldType::Date: {
        if (c.type != SQL_TYPE_DATE)
            return false;
        ISC_DATE d;
        std::memcpy(&d, p, sizeof d);
        return appendDate(QDate::fromJulianDay(qint64(d) + 2400001));
    }
    // Doubles, booleans and binary BLOBs have no raw route and are written from the decoded value.
    default:
        return false;
    }
}

// Closes the document and empties the buffer into the device. Further calls do nothing, and
// writeRow() refuses rows from here on.
void DataPacketWriter::finish()
{
    if (m_finished)
        return;
    m_buffer += "</ROWDATA></DATAPACKET>";
    m_finished = true;
    flush(true);
}

void DataPacketWriter::flush(bool force)
{
    if (m_buffer.isEmpty() || (!force && m_buffer.size() < kFlushAt))
        return;
    // A short write counts as a failure, since the file would lack part of its rows.
    if (m_out.write(m_buffer) != m_buffer.size())
        throw DataPacketError(u"Erro na gravação do arquivo de dados: %1"_s.arg(m_out.errorString()));
    // Emptied, not freed: the next rows fill the same memory.
    m_buffer.resize(0);
}

} // namespace vireo::db

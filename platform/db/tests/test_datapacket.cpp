/*
 * Packets are built in memory, either by DataPacketWriter or by hand as XML text, and checked both
 * as raw bytes and as the rows DataPacketReader gives back. The helpers carry that path: write()
 * turns fields and rows into bytes, readAll() turns bytes into rows, and refusal() turns a
 * DataPacketError into its message. Rows are matched to fields by position, so a test's row has to
 * follow the order of its field list. Checking the bytes as well as the round trip matters,
 * because a writer and a reader that shared one mistake would still agree with each other.
 */
#include "vireo/db/DataPacketError.h"
#include "vireo/db/DataPacketReader.h"
#include "vireo/db/DataPacketWriter.h"
#include "vireo/Windows1252.h"

#include <QBuffer>
#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

using namespace vireo::db;

namespace {

// Rows built for this list depend on its order: NM is value 0, ID is value 3 and VL is value 5. ID
// is the one required column, so it has a value in each row the tests write with this list. Width
// is 0 for the types whose FIELD element carries no WIDTH.
std::vector<PacketField> allTypes()
{
    return {
        {u"NM"_s, PacketFieldType::String, 40, false},
        {u"CS"_s, PacketFieldType::FixedChar, 2, false},
        {u"QT"_s, PacketFieldType::I2, 0, false},
        {u"ID"_s, PacketFieldType::I4, 0, true},
        {u"BG"_s, PacketFieldType::I8, 0, false},
        {u"VL"_s, PacketFieldType::R8, 0, false},
        {u"DT"_s, PacketFieldType::DateTime, 0, false},
        {u"DD"_s, PacketFieldType::Date, 0, false},
        {u"TX"_s, PacketFieldType::TextBlob, 0, false},
    };
}

// The field list is fixed when the writer is constructed, then come the rows, then finish(). The
// buffer is taken only after finish(), when the packet is complete.
QByteArray write(const std::vector<PacketField> &fields, const std::vector<std::vector<Value>> &rows)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    DataPacketWriter w(buf, fields);
    for (const auto &r : rows)
        w.writeRow(r);
    w.finish();
    return buf.data();
}

// The fields are asked for right after construction, before a row is read, so the column list has
// to be available by then. One row vector is reused for each next() and copied into the result,
// which keeps earlier rows intact.
std::vector<std::vector<Value>> readAll(const QByteArray &bytes, std::vector<PacketField> *fields = nullptr)
{
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    DataPacketReader r(buf);
    if (fields)
        *fields = r.fields();
    std::vector<std::vector<Value>> rows;
    std::vector<Value> row;
    while (r.next(row))
        rows.push_back(row);
    return rows;
}

// Only DataPacketError counts as a refusal; another exception goes on to the test and fails it.
// The text returned for an accepted packet contains none of the fragments the tests look for, so a
// packet accepted by mistake fails there.
QString refusal(const QByteArray &bytes)
{
    try {
        readAll(bytes);
    } catch (const DataPacketError &e) {
        return e.message();
    }
    return u"(accepted)"_s;
}

// The pieces are joined as they are, without escaping, so the caller passes finished XML. There is
// no encoding declaration, and text bytes above 127 are then read as Windows-1252.
QByteArray packet(const QByteArray &fields, const QByteArray &rows, const QByteArray &params = "<PARAMS/>")
{
    return "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>" + fields
           + "</FIELDS>" + params + "</METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

} // namespace

TEST(DataPacket, RoundTripsEveryTypeWithTheTextsOfTheRegister)
{
    // Three kinds of character in one text: some that Windows-1252 has, such as ç and €, some it
    // lacks, such as ł and the emoji, and those XML gives a meaning. The emoji is two UTF-16 units
    // in a QString but has to come out as a single character reference.
    const QString tricky = u"Ação & <São> \"João\"\r\nlinha 2\tcol € ł 😀"_s;
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
    // The numbers sit at the edges of their types. The smallest int is written as -2147483647 - 1
    // because 2147483648 does not fit an int literal, and 9007199254740993 is 2^53 + 1, which a
    // double would round to 9007199254740992. The text of 70000 characters is longer than 64 KiB.
    const std::vector<std::vector<Value>> rows = {
        {tricky, u"SP"_s, 32767, -2147483647 - 1, qint64(9007199254740993), 0.1,
         when, QDate(1999, 12, 31), QString(70000, u'ç') + u"\r\nfim"_s},
        // Null everywhere but the key; an empty text stays empty, not null.
        {u""_s, Value(), Value(), 7, Value(), Value(), Value(), Value(), u""_s},
        {Value(), QString(), -32768, 2147483647, std::numeric_limits<qint64>::min(), -1.0 / 3.0, when.addYears(-200),
         Value(), Value()},
        {Value(), Value(), Value(), 8, Value(), 1e-300, Value(), Value(), Value()},
        {Value(), Value(), Value(), 9, Value(), std::numeric_limits<double>::max(), Value(), Value(), Value()},
    };
    const QByteArray bytes = write(allTypes(), rows);

    // The platform's own form: Windows-1252 bytes, no encoding declaration, line breaks as
    // references, nulls left out.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\">"));
    EXPECT_FALSE(bytes.contains("encoding"));
    // ç goes out as the byte E7 and € as 80, while ł and the emoji become the decimal references
    // 322 and 128512. Carriage return, line feed and tab must be references, since an XML parser
    // turns a literal one inside an attribute value into a space.
    EXPECT_TRUE(bytes.contains("A\xE7\xE3o &amp; &lt;S\xE3o&gt; &quot;Jo\xE3o&quot;&#013;&#010;linha 2&#009;col \x80 &#322; &#128512;"));
    EXPECT_TRUE(bytes.contains("<FIELD attrname=\"CS\" fieldtype=\"string\" SUBTYPE=\"FixedChar\" WIDTH=\"2\"/>"));
    EXPECT_TRUE(bytes.contains("<FIELD attrname=\"ID\" fieldtype=\"i4\" required=\"true\"/>"));
    EXPECT_TRUE(bytes.contains("<FIELD attrname=\"TX\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"));
    // The milliseconds follow the seconds without a separator and are padded to three digits: 7 s
    // and 89 ms give 07089.
    EXPECT_TRUE(bytes.contains("DT=\"20260304T05:06:07089\""));
    EXPECT_TRUE(bytes.contains("DD=\"19991231\""));
    EXPECT_TRUE(bytes.contains("VL=\"0.1\""));
    // In the second row only three columns have a value. A null leaves its attribute out and an
    // empty text writes an empty one, which is how the two stay apart in the file.
    EXPECT_TRUE(bytes.contains("<ROW NM=\"\" ID=\"7\" TX=\"\"/>"));
    EXPECT_TRUE(bytes.endsWith("</ROWDATA></DATAPACKET>"));

    std::vector<PacketField> fields;
    const auto back = readAll(bytes, &fields);
    ASSERT_EQ(back.size(), rows.size());
    ASSERT_EQ(fields.size(), allTypes().size());
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].name, allTypes()[i].name);
        EXPECT_EQ(fields[i].type, allTypes()[i].type);
        EXPECT_EQ(fields[i].width, allTypes()[i].width);
        EXPECT_EQ(fields[i].required, allTypes()[i].required);
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < fields.size(); ++c) {
            const Value &want = rows[r][c];
            const Value &got = back[r][c];
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << fields[c].name.toStdString());
            if (isNull(want)) {
                EXPECT_TRUE(isNull(got));
                continue;
            }
            // Doubles, date-times and 64-bit integers are compared in their own type, so the way a
            // Value formats itself as text plays no part in the result.
            if (fields[c].type == PacketFieldType::R8)
                EXPECT_EQ(got.toDouble(), want.toDouble()); // exactly, not nearly
            else if (fields[c].type == PacketFieldType::DateTime)
                EXPECT_EQ(got.toDateTime(), want.toDateTime());
            else if (fields[c].type == PacketFieldType::I8)
                EXPECT_EQ(got.toLongLong(), want.toLongLong());
            else
                EXPECT_EQ(got.toString(), want.toString());
        }
    }
    // A null QString equals an empty one, so the comparison by text above could not tell whether
    // the empty text came back as null.
    EXPECT_FALSE(isNull(back[1][0]));
    EXPECT_TRUE(back[1][0].toString().isEmpty());
}

TEST(DataPacket, ReadsWhatThePlatformWrites)
{
    // Windows-1252 bytes, field types in other cases, a shuffled field order, date-times with
    // and without their milliseconds.
    const QByteArray bytes = packet(
        "<FIELD attrname=\"DT_A\" fieldtype=\"DATETIME\"/><FIELD attrname=\"NM\" fieldtype=\"String\" WIDTH=\"20\"/>"
        "<FIELD attrname=\"CS\" fieldtype=\"string\" SUBTYPE=\"FixedChar\" WIDTH=\"1\"/>"
        "<FIELD attrname=\"DT_B\" fieldtype=\"SQLdateTime\"/><FIELD attrname=\"TX\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
        "<FIELD attrname=\"VL\" fieldtype=\"r8\"/><FIELD attrname=\"DT_C\" fieldtype=\"dateTime\"/>",
        "<ROW DT_A=\"20011231T23:59:58123\" NM=\"Concei\xE7\xE3o\" CS=\" \" DT_B=\"20011231T23:59:58\" "
        "TX=\"a&#013;&#010;b\" VL=\"123.25\" DT_C=\"20011231T23:59:58.5\"/>");
    std::vector<PacketField> fields;
    const auto rows = readAll(bytes, &fields);
    ASSERT_EQ(rows.size(), 1u);
    // DATETIME, SQLdateTime and dateTime are all read as the same field type.
    EXPECT_EQ(fields[0].type, PacketFieldType::DateTime);
    EXPECT_EQ(fields[2].type, PacketFieldType::FixedChar);
    EXPECT_EQ(fields[3].type, PacketFieldType::DateTime);
    // Without a point, the digits after the two of the seconds are milliseconds: 58123 is 58 s and
    // 123 ms.
    EXPECT_EQ(rows[0][0].toDateTime(), QDateTime(QDate(2001, 12, 31), QTime(23, 59, 58, 123)));
    EXPECT_EQ(rows[0][1].toString(), u"Conceição"_s);
    // The blank of a fixed-width column is data and is not trimmed away.
    EXPECT_EQ(rows[0][2].toString(), u" "_s);
    EXPECT_EQ(rows[0][3].toDateTime(), QDateTime(QDate(2001, 12, 31), QTime(23, 59, 58)));
    EXPECT_EQ(rows[0][4].toString(), u"a\r\nb"_s);
    EXPECT_EQ(rows[0][5].toDouble(), 123.25);
    // After a point the digits are a decimal fraction, so .5 means 500 ms and not 5 ms.
    EXPECT_EQ(rows[0][6].toDateTime(), QDateTime(QDate(2001, 12, 31), QTime(23, 59, 58, 500)));

    // UTF-8 when the declaration says so.
    QByteArray utf8 = packet("<FIELD attrname=\"NM\" fieldtype=\"string\" WIDTH=\"20\"/>",
                             "<ROW NM=\"" + u"Conceição €"_s.toUtf8() + "\"/>");
    // The encoding is put into the declaration that packet() wrote. Without it these UTF-8 bytes
    // would be taken as Windows-1252 and each accented letter would become two characters.
    utf8.replace("standalone=\"yes\"", "encoding=\"UTF-8\" standalone=\"yes\"");
    EXPECT_EQ(readAll(utf8).at(0).at(0).toString(), u"Conceição €"_s);
}

TEST(DataPacket, StreamsRowsInSmallPiecesOfTheInput)
{
    std::vector<std::vector<Value>> rows;
    // Dividing by 7.0 gives long fractions for most rows, and the names hold accented letters, so
    // a value cut at the border between two reads would come back changed.
    for (int i = 0; i < 20000; ++i)
        rows.push_back({u"nome %1 çã"_s.arg(i), Value(), Value(), i, Value(), i / 7.0, Value(), Value(), Value()});
    const QByteArray bytes = write(allTypes(), rows);
    // An ASSERT, because with less than 196608 bytes the rest of the test would no longer show
    // reading in pieces.
    ASSERT_GT(bytes.size(), 3 * 64 * 1024); // several reads of the device
    const auto back = readAll(bytes);
    ASSERT_EQ(back.size(), rows.size());
    EXPECT_EQ(back[19999][0].toString(), u"nome 19999 çã"_s);
    EXPECT_EQ(back[12345][5].toDouble(), 12345 / 7.0);
}

TEST(DataPacket, RefusesWhatItCannotTakeSafely)
{
    const QByteArray f = "<FIELD attrname=\"QT\" fieldtype=\"i2\"/><FIELD attrname=\"ID\" fieldtype=\"i4\"/>"
                         "<FIELD attrname=\"DT\" fieldtype=\"dateTime\"/>";
    struct Case
    {
        const char *what;
        QByteArray bytes;
        const char *message;
    };
    // Each case breaks one rule, and the numbers are one past the limit: 32768 for i2, 2147483648
    // for i4. In the doctype case mid(39) drops the 38 characters of the packet's own declaration
    // and one blank, as a second declaration would itself be an error. left(150) ends inside the
    // second FIELD element, so the input stops within the column list. The last case shows that
    // rows are counted from 1 in messages.
    const Case cases[] = {
        {"doctype", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]>" + packet(f, "<ROW QT=\"&a;\"/>").mid(39),
         "DOCTYPE"},
        {"row state", packet(f, "<ROW RowState=\"4\" QT=\"1\"/>"), "RowState"},
        {"change log", packet(f, "<ROW QT=\"1\"/>", "<PARAMS CHANGE_LOG=\"1 0 4\"/>"), "CHANGE_LOG"},
        {"i2 range", packet(f, "<ROW QT=\"32768\"/>"), "fora do intervalo"},
        {"i4 range", packet(f, "<ROW ID=\"2147483648\"/>"), "fora do intervalo"},
        {"not a number", packet(f, "<ROW ID=\"12a\"/>"), "inválido para o tipo i4"},
        {"bad date", packet(f, "<ROW DT=\"20010231T10:00:00\"/>"), "inválido para o tipo dateTime"},
        {"unknown column", packet(f, "<ROW XX=\"1\"/>"), "coluna XX"},
        {"nested", packet("<FIELD attrname=\"D\" fieldtype=\"nested\"/>", ""), "aninhado"},
        {"unknown type", packet("<FIELD attrname=\"D\" fieldtype=\"bytes\"/>", ""), "tipo desconhecido"},
        {"cut short", packet(f, "<ROW QT=\"1\"/><ROW QT=\"2\"/>").left(150), "Arquivo de dados inválido"},
        {"no fields", packet("", ""), "nenhuma coluna"},
        {"not xml", "PK\x03\x04 zip", "Arquivo de dados inválido"},
        {"second row", packet(f, "<ROW QT=\"1\"/><ROW QT=\"x\"/>"), "registro 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(refusal(c.bytes).contains(QString::fromUtf8(c.message))) << refusal(c.bytes).toStdString();
    }
}

TEST(DataPacket, WriterRefusesWhatXmlCannotCarry)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    DataPacketWriter w(buf, {{u"NM"_s, PacketFieldType::String, 10, false}});
    try {
        // XML 1.0 has no form for U+0001, not even as a character reference, so the writer has to
        // refuse the value.
        w.writeRow({u"a\x01z"_s});
        FAIL() << "accepted a control character";
    } catch (const DataPacketError &e) {
        EXPECT_TRUE(e.message().contains(u"coluna NM"_s)) << e.message().toStdString();
    }
    DataPacketWriter r8(buf, {{u"VL"_s, PacketFieldType::R8, 0, false}});
    EXPECT_THROW(r8.writeRow({std::nan("")}), DataPacketError);
}

// Windows-1252 bytes handed over as they are must write exactly what the same text decoded
// writes: every byte alone and beside the characters XML escapes, and the same refusals.
TEST(DataPacket, WritesWindows1252BytesAsTheirText)
{
    std::vector<QByteArray> values;
    // The counter is an int because a char could not reach 256 and end the loop. Each byte stands
    // first in the value and again after the characters that need escaping.
    for (int b = 0; b < 256; ++b)
        values.push_back(QByteArray(1, char(b)) + "x&<>\"\r\n\t" + QByteArray(1, char(b)) + "\xE7\x80");
    values.push_back(QByteArray());
    // 81, 8D, 8F, 90 and 9D are the five bytes to which Windows-1252 assigns no character.
    values.push_back("Ac\xE7\xE3o S\xE3o Jo\xE3o \x80 \x81\x8D\x8F\x90\x9D \x7F \xFF");
    for (const PacketFieldType type : {PacketFieldType::String, PacketFieldType::FixedChar, PacketFieldType::TextBlob}) {
        const std::vector<PacketField> fields{{u"TX"_s, type, 300, false}, {u"ID"_s, PacketFieldType::I4, 0, false}};
        for (const QByteArray &bytes : values) {
            // A refusal becomes a byte array like a packet, so one comparison covers both results.
            // A packet starts with its XML declaration and cannot be mistaken for a refusal.
            const auto outcome = [&](const Value &v) {
                try {
                    return write(fields, {{v, 7}});
                } catch (const DataPacketError &e) {
                    return "refused: " + e.message().toUtf8();
                }
            };
            const QByteArray asText = outcome(vireo::fromWindows1252(bytes));
            EXPECT_EQ(outcome(bytes), asText) << bytes.toHex().toStdString();
            // Only a packet that was written can be read back; for a refusal the equal message
            // above is the whole check.
            if (!asText.startsWith("refused")) {
                EXPECT_EQ(readAll(asText).front().front().toString(), vireo::fromWindows1252(bytes));
            }
        }
    }
}

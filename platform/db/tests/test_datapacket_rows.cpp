// A row written into a data packet straight from the engine's message.
#include "vireo/db/DataPacketError.h"
#include "vireo/db/DataPacketWriter.h"
#include "vireo/db/Database.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/test/TestDatabase.h"

#include <QBuffer>
#include <QDateTime>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

using namespace Qt::StringLiterals;

using namespace vireo::db;
using vireo::test::TempDir;

namespace {

// Each test gets a new database holding the table T. The fixture keeps the connection parameters
// and not a connection, because the tests compare attachments that differ in character set and in
// how decimals are delivered.
class PacketRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        params = vireo::test::newDatabaseParams(dir);
        Database db = Database::create(params);
        // T mixes text, fixed text, integers, scaled decimals, both floating types, a date, both
        // kinds of BLOB and a column of raw octets, so that one SELECT * passes through the
        // different conversions.
        db.executeCommitted(u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NM VARCHAR(60), CS CHAR(6), "
                            "QT SMALLINT, BG NUMERIC(18,0), VL NUMERIC(15,2), AR DOUBLE PRECISION, FL FLOAT, "
                            "DT DATE, TX BLOB SUB_TYPE TEXT, IM BLOB SUB_TYPE 0, OC VARCHAR(8) CHARACTER SET OCTETS)"_s);
    }

    Database attach(CharacterSet cs, bool bcd = true) const
    {
        // Works on a copy, so one attachment's settings do not leak into the next.
        ConnectionParams p = params;
        p.characterSet = cs;
        p.enableBcd = bcd;
        return Database::attach(p);
    }

    // The packet of T's rows (SELECT * without a select): through values of the program's
    // attachment, or through the engine's message of a Windows-1252 one.
    QByteArray packet(bool fromMessage, bool bcd = true, const QString &select = {}, const std::vector<int> &whenNull = {})
    {
        Database db = attach(fromMessage ? CharacterSet::Win1252 : CharacterSet::Utf8, bcd);
        Transaction tr = db.startTransaction();
        std::vector<PacketField> fields;
        // The packet's fields come from the plain SELECT * even when the caller gives another
        // select. Packets of different queries then have the same header and can be compared byte
        // for byte, provided the given select delivers T's columns in T's order.
        const Statement all = db.prepare(tr, u"SELECT * FROM T"_s);
        for (const ColumnInfo &c : all.columns())
            fields.push_back(*PacketField::fromColumn(c));
        // The order is appended here, so a given select must end without its own ORDER BY and must
        // have an ID column.
        Statement st = db.prepare(tr, (select.isEmpty() ? u"SELECT * FROM T"_s : select) + u" ORDER BY ID"_s);
        st.setDecodeOnDemand(fromMessage);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        DataPacketWriter w(out, fields);
        st.execute(tr);
        while (st.fetch()) {
                // Substitute columns need the overload that takes the statement, whichever
                // attachment is used: such a select has more columns than the packet has fields,
                // so its plain row would not fit.
                if (fromMessage || !whenNull.empty())
                w.writeRow(st, whenNull);
            else
                w.writeRow(st.row());
        }
        w.finish();
        return out.data();
    }

    TempDir dir;
    ConnectionParams params;
};

} // namespace

TEST_F(PacketRowsTest, TheEnginesMessageWritesWhatTheValuesWrite)
{
    {
        Database db = attach(CharacterSet::Utf8);
        const auto insert = [&](const std::vector<Value> &v) {
            db.executeCommitted(u"INSERT INTO T VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s, v);
        };
        // Rows 1 and 2 go to the ends of the integer ranges and pair filled texts with empty ones.
        // Row 3 is null except for its key and date, and row 4 has a text BLOB of 70000
        // characters. The dates run from year 1 to year 9999.
        insert({1, u"Ação & <São> \"João\"\r\n\tfim €"_s, u"Ç  a"_s, -32768, qint64(-9223372036854775807LL), 12.5, 0.1,
                1.5, QDateTime(QDate(2026, 12, 22), QTime(23, 59, 59, 999)), u"Observação\r\nlinha 2 & <x>"_s,
                QByteArray("\x00\x01\xFF", 3), QByteArray("\xE7yz")});
        insert({2, u""_s, u"      "_s, 32767, qint64(9223372036854775807LL), -0.01, -1e300, 3.25e-5f,
                QDateTime(QDate(1000, 1, 1), QTime(0, 0)), u""_s, QByteArray(), QByteArray()});
        insert({3, {}, {}, {}, {}, {}, {}, {}, QDateTime(QDate(9999, 12, 31), QTime(12, 0, 0, 1)), {}, {}, {}});
        insert({4, u"x"_s, u"y"_s, 0, 0, 0.0, 123456.789, 0.0, QDateTime(QDate(999, 5, 6), QTime(1, 2, 3)),
                QString(70000, u'é'), {}, {}});
        insert({5, {}, {}, {}, {}, {}, {}, {}, QDateTime(QDate(1, 1, 1), QTime(0, 0)), {}, {}, {}});
    }
    // NUMERIC values arrive as decimal text or as doubles depending on this setting, and both ways
    // of writing must agree under each.
    for (const bool bcd : {true, false}) {
        SCOPED_TRACE(bcd ? "decimal text" : "doubles");
        const QByteArray fromValues = packet(false, bcd);
        EXPECT_EQ(packet(true, bcd), fromValues);
        EXPECT_TRUE(fromValues.contains("NM=\"A\xE7\xE3o &amp; &lt;S\xE3o&gt; &quot;Jo\xE3o&quot;&#013;&#010;&#009;fim \x80\""));
        EXPECT_TRUE(fromValues.contains("DT=\"20261222T23:59:59999\""));
        // A text BLOB handed over as a text when it is short, as a BLOB beside when not.
        const QString select = u"SELECT ID, NM, CS, QT, BG, VL, AR, FL, DT, "
                               "IIF(OCTET_LENGTH(TX) <= 100, CAST(TX AS VARCHAR(100) CHARACTER SET WIN1252), NULL), "
                               "IM, OC, IIF(OCTET_LENGTH(TX) > 100, TX, NULL) FROM T"_s;
        // One entry for each packet field, counted from 0: -1 means no substitute, and 12 at
        // position 9 means that when TX is null the value is taken from result column 12. Row 1's
        // short text arrives in column 9 and row 4's long one in column 12. Row 3 has null in
        // both, so TX stays out of the packet.
        const std::vector<int> whenNull{-1, -1, -1, -1, -1, -1, -1, -1, -1, 12, -1, -1};
        EXPECT_EQ(packet(true, bcd, select, whenNull), fromValues);
        EXPECT_EQ(packet(false, bcd, select, whenNull), fromValues);
    }
}

// A wall-clock time that the local zone skips (the hour summer time leaves out) is a stored
// value like any other: the copy writes it as stored, from the message or the values.
TEST_F(PacketRowsTest, ATimeTheLocalZoneSkipsIsWrittenAsStored)
{
    {
        Database db = attach(CharacterSet::Win1252);
        // The time is given as SQL text, so no local-time conversion in the program can shift it
        // on its way in.
        db.executeCommitted(u"INSERT INTO T (ID, DT) VALUES (1, '2018-11-04 00:30:15.2500')"_s);
    }
    // An optional keeps a TZ that was not set apart from one set to an empty text, and each is
    // restored differently below.
    const std::optional<QByteArray> zone = qEnvironmentVariableIsSet("TZ") ? std::optional(qgetenv("TZ")) : std::nullopt;
    qputenv("TZ", "America/Sao_Paulo");
    // The C library picks up the changed variable only through tzset(). TZ belongs to the whole
    // process, so it is put back before the expectations run and later tests see the zone they
    // started with.
    tzset();
    const QByteArray written = packet(true);
    const QByteArray throughValues = packet(false);
    if (zone)
        qputenv("TZ", *zone);
    else
        qunsetenv("TZ");
    tzset();
    // The fraction .2500 is 250 ms, written straight after the 15 seconds.
    EXPECT_TRUE(written.contains("DT=\"20181104T00:30:15250\"")) << written.toStdString();
    // The program's values keep that time too.
    EXPECT_EQ(throughValues, written);
}

// Dates of a day whose midnight the local zone skips (a summer-time start) read, show, parse
// and go back as stored.
#include "vireo/db/DataPacketField.h"
#include "vireo/db/DataPacketReader.h"
#include "vireo/db/Database.h"
#include "vireo/db/FormatSettings.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/db/WallClock.h"
#include "vireo/test/TestDatabase.h"

#include <QBuffer>
#include <QDateTime>

#include <gtest/gtest.h>

#include <ctime>
#include <optional>

using namespace Qt::StringLiterals;
using namespace vireo::db;

namespace {

// Brazil's summer time began at midnight: 4 November 2018 had no 00:00.
class SkippedMidnight : public ::testing::Test
{
protected:
    // The old TZ is saved before it is overwritten, and tzset() makes the C library take the new
    // zone before the database and the dates are made. The row comes from a text literal, so no
    // QDateTime is bound for the stored midnight.
    void SetUp() override
    {
        if (qEnvironmentVariableIsSet("TZ"))
            zone = qgetenv("TZ");
        qputenv("TZ", "America/Sao_Paulo");
        tzset();
        params = vireo::test::newDatabaseParams(dir);
        Database db = Database::create(params);
        db.executeCommitted(u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, DT DATE)"_s);
        db.executeCommitted(u"INSERT INTO T (ID, DT) VALUES (1, '2018-11-04 00:00')"_s);
    }
    void TearDown() override
    {
        // A TZ that was not set before is removed again, not left as an empty string, so tests
        // that run later in this process see the zone they started with.
        if (zone)
            qputenv("TZ", *zone);
        else
            qunsetenv("TZ");
        tzset();
    }

    const QDate day{2018, 11, 4};
    vireo::test::TempDir dir;
    ConnectionParams params;
    std::optional<QByteArray> zone;
};

TEST_F(SkippedMidnight, TheZoneReallySkipsIt)
{
    // In a zone where this midnight exists, the other checks would pass without ever meeting the
    // gap.
    ASSERT_FALSE(QDateTime(day, QTime(0, 0)).isValid()) << "the test zone has no gap here";
    const QDateTime w = wallClock(day, QTime(0, 0));
    EXPECT_TRUE(w.isValid());
    EXPECT_EQ(w.date(), day);
    EXPECT_EQ(w.time(), QTime(0, 0));
    // Two o'clock exists on that day, so here wallClock() must agree with the ordinary local time.
    EXPECT_EQ(wallClock(day, QTime(2, 0)), QDateTime(day, QTime(2, 0)));
}

TEST_F(SkippedMidnight, ReadShownAndWrittenBackAsStored)
{
    Database db = Database::attach(params);
    const QDateTime read = db.scalar(u"SELECT DT FROM T WHERE ID = 1"_s).toDateTime();
    ASSERT_TRUE(read.isValid());
    EXPECT_EQ(read.date(), day);
    EXPECT_EQ(read.time(), QTime(0, 0));
    EXPECT_EQ(FormatSettings().formatDateTime(read, u"dd/mm/yyyy hh:nn"_s), u"04/11/2018 00:00"_s);

    // Written back as read, and a plain date of that day as its midnight.
    db.executeCommitted(u"INSERT INTO T (ID, DT) VALUES (2, ?)"_s, {read});
    db.executeCommitted(u"INSERT INTO T (ID, DT) VALUES (3, ?)"_s, {day});
    // The database does the comparing: row 1 from the literal, row 2 from the value read and row 3
    // from the bare QDate must all equal the same midnight.
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM T WHERE DT = '2018-11-04 00:00'"_s).toInt(), 3);

    // Typed by the clerk.
    const std::optional<QDateTime> typed = FormatSettings().parseDateTime(u"04/11/2018"_s);
    // No time was typed; the date alone must still give a valid value although its midnight is
    // missing in the zone.
    ASSERT_TRUE(typed.has_value());
    EXPECT_TRUE(typed->isValid());
    EXPECT_EQ(typed->date(), day);
}

TEST_F(SkippedMidnight, APacketDateOfThatMidnightIsRead)
{
    QByteArray xml = "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                     "<FIELD attrname=\"DT\" fieldtype=\"dateTime\"/></FIELDS><PARAMS/></METADATA><ROWDATA>"
                     "<ROW DT=\"20181104T00:00:00000\"/></ROWDATA></DATAPACKET>";
    // QBuffer works on xml itself, not on a copy, so xml must outlive the buffer and the reader.
    QBuffer in(&xml);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    DataPacketReader reader(in);
    std::vector<Value> row;
    ASSERT_TRUE(reader.next(row));
    ASSERT_EQ(row.size(), 1u);
    const QDateTime dt = row[0].toDateTime();
    EXPECT_TRUE(dt.isValid());
    EXPECT_EQ(dt.date(), day);
    EXPECT_EQ(dt.time(), QTime(0, 0));
}

} // namespace

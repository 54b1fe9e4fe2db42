/*
 * Runs the database layer against an engine and checks what comes back: bound values, column
 * metadata, error codes, transactions and the lifetime of attachments. The fixture creates a
 * database and a table before a test body starts, and keeps the connection parameters so that a
 * test can attach again with another character set or as a second connection. Values usually go in
 * through a prepared statement inside a transaction, are committed, and are then read back through
 * the fixture's own connection. The later tests follow the connection-wide transaction: work
 * started on the database, the scopes that start or join it, and the actions that run when it
 * ends.
 */
#include "vireo/db/Database.h"
#include "vireo/db/FbError.h"
#include "vireo/db/Session.h"
#include "vireo/db/Statement.h"
#include "vireo/db/TerminationRequest.h"
#include "vireo/db/Transaction.h"
#include "vireo/db/WorkScope.h"
#include "vireo/test/TestDatabase.h"

#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

using namespace vireo::db;
using vireo::test::TempDir;

namespace {

// Base of the tests that need a database. GoogleTest builds a new fixture object for every test,
// so rows, open work and detached connections don't carry over from one test to the next.
class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        params = vireo::test::newDatabaseParams(dir);
        db = Database::create(params);
        // Only ID is NOT NULL, so a test can insert a row by its key alone. PARENT has no foreign
        // key here; the test of engine errors adds it.
        db.executeCommitted(u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NM VARCHAR(20), CS CHAR(2), QT SMALLINT, "
            "VL DOUBLE PRECISION, DT DATE, TX BLOB SUB_TYPE TEXT, PARENT INTEGER)"_s);
    }

    // Declared first so that it's destroyed last: members go in reverse order, and db has to let
    // go of the database before the directory that holds it goes away.
    TempDir dir;
    // Kept after SetUp because tests attach to the same database again with it, some after
    // changing the character set in a copy.
    ConnectionParams params;
    Database db;
};

} // namespace

TEST_F(DatabaseTest, RoundTripsEveryColumnType)
{
    const QDateTime when(QDate(2026, 12, 21), QTime(14, 35, 7, 250));
    const QString name = u"Ação São João"_s;
    // The memo is 40,004 characters, which is 80,004 bytes in UTF-8. That is more than the 65,535
    // bytes one BLOB segment can hold, so the text has to travel in several pieces and be joined
    // again.
    const QString memo = QString(40000, u'ç') + u" fim"_s;
    {
        Transaction tr = db.startTransaction();
        Statement s = db.prepare(tr, u"INSERT INTO T (ID, NM, CS, QT, VL, DT, TX) VALUES (:ID, :NM, :CS, :QT, :VL, :DT, :TX)"_s);
        // The lower-case name must find the :ID marker: parameter names are matched without regard
        // to case.
        s.setParam(u"id"_s, 1);
        s.setParam(u"NM"_s, name);
        s.setParam(u"CS"_s, u"P"_s);
        s.setParam(u"QT"_s, 7);
        s.setParam(u"VL"_s, 123.25);
        s.setParam(u"DT"_s, when);
        s.setParam(u"TX"_s, memo);
        s.execute(tr);
        EXPECT_EQ(s.rowsAffected(), 1);
        // After clearParams only ID is given again, so the second run must store NULL in the other
        // six columns. A value left over from the first row would show up in the loop at the end.
        s.clearParams();
        s.setParam(u"ID"_s, 2);
        s.execute(tr);
        tr.commit();
    }
    auto rows = db.queryAll(u"SELECT ID, NM, CS, QT, VL, DT, TX FROM T ORDER BY ID"_s);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].toInt(), 1);
    EXPECT_EQ(rows[0][1].toString(), name);
    EXPECT_EQ(rows[0][2].toString(), u"P"_s); // CHAR(2) blank dropped
    EXPECT_EQ(rows[0][3].toInt(), 7);
    EXPECT_DOUBLE_EQ(rows[0][4].toDouble(), 123.25);
    EXPECT_EQ(rows[0][5].toDateTime(), when); // dialect 1 DATE keeps the time of day
    EXPECT_EQ(rows[0][6].toString(), memo);
    for (int c = 1; c < 7; ++c)
        EXPECT_TRUE(isNull(rows[1][size_t(c)])) << c;
}

// One prepared insert, its values null in some rows and not in others, column by column, on
// either attachment: every row reads back as it was given.
TEST_F(DatabaseTest, NullsBetweenValuesOfAPreparedInsertKeepEveryRow)
{
    // ID has no primary key here, so duplicate rows would not be refused; the row count checked
    // after reading is what would reveal them.
    db.executeCommitted(u"CREATE TABLE N (ID INTEGER NOT NULL, CS CHAR(3), NM VARCHAR(30), VL NUMERIC(15, 2), "
                        "QT SMALLINT, DT DATE, TX BLOB SUB_TYPE TEXT)"_s);
    // Gives the value for a row and column, both for the insert and for the later comparison, so
    // it must depend on nothing but its arguments. A cell is null when row plus column is a
    // multiple of 3: row 0 has nulls in columns 3 and 6, row 1 in 2 and 5, row 2 in 1 and 4. A
    // column thus turns from null to value and back between runs of one statement.
    const auto valor = [](int linha, int coluna) -> Value {
        if ((linha + coluna) % 3 == 0)
            return {};
        switch (coluna) {
        // Two characters in a CHAR(3) column: the engine pads with a blank, which must be gone
        // when the text is compared.
        case 1: return u"Ç%1"_s.arg(linha % 10);
        case 2: return u"Ação nº %1"_s.arg(linha);
        // Multiples of 1.25 have at most two decimals, so NUMERIC(15, 2) stores them without
        // rounding.
        case 3: return linha * 1.25;
        case 4: return linha % 100;
        case 5: return QDateTime(QDate(2026, 1, 1 + linha % 28), QTime(linha % 24, 5, 6, 70));
        default: return u"Observação %1"_s.arg(linha);
        }
    };
    for (const CharacterSet cs : {CharacterSet::Utf8, CharacterSet::Win1252}) {
        ConnectionParams p = params;
        p.characterSet = cs;
        Database d = Database::attach(p);
        // The first pass leaves its 12 rows committed. Without this delete the second pass would
        // read 24.
        d.executeCommitted(u"DELETE FROM N"_s);
        {
            Transaction tr = d.startTransaction();
            Statement s = d.prepare(tr, u"INSERT INTO N (ID, CS, NM, VL, QT, DT, TX) VALUES (?, ?, ?, ?, ?, ?, ?)"_s);
            for (int linha = 0; linha < 12; ++linha) {
                s.setParam(0, linha);
                for (int c = 1; c <= 6; ++c)
                    s.setParam(c, valor(linha, c));
                s.execute(tr);
            }
            tr.commit();
        }
        const auto rows = d.queryAll(u"SELECT ID, CS, NM, VL, QT, DT, TX FROM N ORDER BY ID"_s);
        ASSERT_EQ(rows.size(), 12u);
        for (int linha = 0; linha < 12; ++linha)
            for (int c = 1; c <= 6; ++c) {
                // Nulls are checked first, since converting a null would give an empty text or a
                // zero and hide the difference. Column 3 is compared as a number, so the way a
                // NUMERIC is written as text doesn't matter.
                const Value esperado = valor(linha, c), lido = rows[size_t(linha)][size_t(c)];
                if (isNull(esperado))
                    EXPECT_TRUE(isNull(lido)) << linha << " " << c;
                else if (c == 3)
                    EXPECT_DOUBLE_EQ(lido.toDouble(), esperado.toDouble()) << linha;
                else
                    EXPECT_EQ(lido.toString(), esperado.toString()) << linha << " " << c;
            }
    }
}

// One prepared insert whose parameters change their kind of value from row to row (a whole
// number, a text, a null, a date given as a day, a text too long to encode in place), on either
// attachment: every row reads back as it was given, also after rows the engine refused.
TEST_F(DatabaseTest, AParameterThatChangesItsKindOfValueIsBoundAsItIsEveryRun)
{
    // U and W have character sets of their own, so one statement has to convert text for two
    // different targets, whichever character set the attachment uses.
    db.executeCommitted(u"CREATE TABLE K (ID INTEGER NOT NULL, QT SMALLINT, VL NUMERIC(9, 2), DT DATE, "
                        "U VARCHAR(10) CHARACTER SET UTF8, W VARCHAR(10) CHARACTER SET WIN1252)"_s);
    const QDateTime noon(QDate(2026, 3, 9), QTime(12, 30));
    // Seven characters fit VARCHAR(10) because the column counts characters, although the same
    // text is longer than 10 in UTF-16 units and in bytes.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(7); // 14 UTF-16 units, 28 bytes
    // Turns a fetched value into text that can be compared with expected(): nulls get a visible
    // mark, VL has two decimals and DT has milliseconds. A whole number 3 and a stored 3.00
    // therefore both read as 3.00.
    const auto read = [](const Value &v, size_t col) -> QString {
        if (isNull(v))
            return u"<null>"_s;
        if (col == 1)
            return QString::number(v.toDouble(), 'f', 2);
        if (col == 2)
            return v.toDateTime().toString(Qt::ISODateWithMs);
        return v.toString();
    };
    for (const CharacterSet cs : {CharacterSet::Utf8, CharacterSet::Win1252}) {
        // Through the code page only its own characters reach a column.
        const bool utf8 = cs == CharacterSet::Utf8;
        // QT, VL, DT, U, W
        const std::vector<std::vector<Value>> rows = {
            {7, 12.5, noon, u"abc"_s, u"Ação"_s},
            {qint64(8), 3, QDate(2026, 3, 10), utf8 ? emoji : u"ñandú"_s, u"pão"_s},
            {u"9"_s, Value(), Value(), utf8 ? u"ő"_s : u"õ"_s, u"€uro"_s},
            {Value(QMetaType::fromType<int>()), qint64(4), noon.addDays(1), u"abc"_s, Value()},
            {10, 11.0, QDate(2026, 12, 31), u"xyz"_s, u"ÇÇÇÇÇÇÇÇÇÇ"_s},
            {-32768, -1.25, u"2026-01-02"_s, Value(), u"fim"_s},
        };
        // Builds the text that read() should give for the value as it was bound. A date without a
        // time means midnight: the text 2026-01-02 becomes 2026-01-02T00:00:00.000, and a QDate
        // reaches the same form through toDateTime().
        const auto expected = [&](size_t row, size_t col) -> QString {
            const Value &v = rows[row][col];
            if (isNull(v))
                return u"<null>"_s;
            if (col == 2)
                return v.typeId() == QMetaType::QString ? v.toString() + u"T00:00:00.000"_s
                                                        : v.toDateTime().toString(Qt::ISODateWithMs);
            return col == 1 ? QString::number(v.toDouble(), 'f', 2) : v.toString();
        };
        ConnectionParams p = params;
        p.characterSet = cs;
        Database d = Database::attach(p);
        d.executeCommitted(u"DELETE FROM K"_s);
        {
            Transaction tr = d.startTransaction();
            Statement s = d.prepare(tr, u"INSERT INTO K (ID, QT, VL, DT, U, W) VALUES (?, ?, ?, ?, ?, ?)"_s);
            for (size_t r = 0; r < rows.size(); ++r) {
                s.setParam(0, int(r));
                for (size_t c = 0; c < 5; ++c)
                    s.setParam(int(c + 1), rows[r][c]);
                s.execute(tr);
                // The refused runs reuse ID 2 in the same transaction. They must store nothing, or
                // the final row count would be above six, and they must leave both statement and
                // transaction usable for rows 3 to 5.
                if (r == 2) {
                    // Values the engine refuses, each in a run of its own; the next rows go on.
                    s.setParam(1, 40000); // out of a SMALLINT's range
                    EXPECT_THROW(s.execute(tr), FbError);
                    // Puts QT back in range, so that only the text given to W can make the next
                    // run fail.
                    s.setParam(1, 1);
                    s.setParam(5, utf8 ? u"ő"_s : u"€"_s.repeated(11)); // not in the code page; too long
                    EXPECT_THROW(s.execute(tr), FbError);
                }
            }
            tr.commit();
        }
        // Read through UTF-8: the code-page attachment cannot read U's characters outside it.
        const auto got = db.queryAll(u"SELECT ID, QT, VL, DT, U, W FROM K ORDER BY ID"_s);
        ASSERT_EQ(got.size(), rows.size());
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < 5; ++c)
                EXPECT_EQ(read(got[r][c + 1], c), expected(r, c)) << int(cs) << " row " << r << " column " << c;
    }
}

// Date-times that repeat, and more distinct ones than a statement keeps decoded, read back
// each as stored, in one run and in the next.
TEST_F(DatabaseTest, RepeatedAndManyDistinctDateTimesReadBackAsStored)
{
    const QDateTime start(QDate(2026, 1, 31), QTime(23, 59, 59, 900));
    // 7919 and 300 share no factor, so 300 consecutive rows get 300 different hour offsets; row 1,
    // for example, lies 119 hours and 1 second after start. Row 300 gives the same value as row 0,
    // because 300 is a multiple of 3 as well. The 600 rows thus hold 300 distinct date-times, each
    // of them twice.
    const auto when = [&](int row) { return start.addSecs(qint64(row * 7919 % 300) * 3600 + row % 3); };
    {
        Transaction tr = db.startTransaction();
        Statement s = db.prepare(tr, u"INSERT INTO T (ID, DT) VALUES (?, ?)"_s);
        for (int row = 0; row < 600; ++row) {
            s.setParam(0, row);
            s.setParam(1, when(row));
            s.execute(tr);
        }
        tr.commit();
    }
    Transaction tr = db.startTransaction();
    Statement s = db.prepare(tr, u"SELECT ID, DT FROM T ORDER BY ID"_s);
    // The same prepared statement runs twice in one transaction, the second time after its rows
    // were fetched to the end. Anything it kept from the first run must still give the right
    // values.
    for (int run = 0; run < 2; ++run) {
        s.execute(tr);
        int row = 0;
        while (s.fetch()) {
            ASSERT_EQ(s.value(0).toInt(), row);
            EXPECT_EQ(s.value(1).toDateTime(), when(row)) << run << " row " << row;
            ++row;
        }
        EXPECT_EQ(row, 600);
    }
}

// The typed way of giving a value leaves the same value as a QVariant of it, also over a slot
// that holds a null of the same type.
TEST_F(DatabaseTest, TypedParametersReplaceWhatTheSlotHeld)
{
    Transaction tr = db.startTransaction();
    Statement s = db.prepare(tr, u"INSERT INTO T (ID, NM, QT, VL, DT) VALUES (?, ?, ?, ?, ?)"_s);
    const QDateTime when(QDate(2026, 5, 1), QTime(8, 0));
    s.setParam(0, 1);
    // The first run fills the slots with typed nulls, the second puts plain values over them, and
    // the third replaces values with values. A null mark left in a slot would make row 2 read back
    // as null.
    s.setParam(1, Value(QMetaType::fromType<QString>()));
    s.setParam(2, Value(QMetaType::fromType<int>()));
    s.setParam(3, Value(QMetaType::fromType<double>()));
    s.setParam(4, Value(QMetaType::fromType<QDateTime>()));
    s.execute(tr);
    s.setParam(0, 2);
    s.setParam(1, u"dois"_s);
    s.setParam(2, 22);
    s.setParam(3, 2.5);
    s.setParam(4, when);
    s.execute(tr);
    s.setParam(0, 3);
    s.setParam(1, QString(u"três"_s));
    s.setParam(2, 33);
    s.setParam(3, 3.5);
    s.setParam(4, when.addDays(2));
    s.execute(tr);
    // Five markers take the indexes 0 to 4, so 5 is out of range. The refused call must not
    // disturb the three runs already made, which are committed next.
    EXPECT_THROW(s.setParam(5, 1), DbUsageError);
    tr.commit();
    const auto got = db.queryAll(u"SELECT NM, QT, VL, DT FROM T ORDER BY ID"_s);
    ASSERT_EQ(got.size(), 3u);
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(isNull(got[0][size_t(c)])) << c;
    EXPECT_EQ(got[1][0].toString(), u"dois"_s);
    EXPECT_EQ(got[1][1].toInt(), 22);
    EXPECT_DOUBLE_EQ(got[1][2].toDouble(), 2.5);
    EXPECT_EQ(got[1][3].toDateTime(), when);
    EXPECT_EQ(got[2][0].toString(), u"três"_s);
    EXPECT_EQ(got[2][1].toInt(), 33);
    EXPECT_EQ(got[2][3].toDateTime(), when.addDays(2));
}

// In dialect 3 a double-quoted word is an identifier, and these statements would look for a column
// named "aspas duplas". They work only if the connection and the database both use dialect 1.
TEST_F(DatabaseTest, DoubleQuotesAreStringLiteralsInDialect1)
{
    db.executeCommitted(u"INSERT INTO T (ID, NM) VALUES (1, \"aspas duplas\")"_s);
    EXPECT_EQ(db.scalar(u"SELECT NM FROM T WHERE NM = \"aspas duplas\""_s).toString(),
              u"aspas duplas"_s);
    // Dialect 1 DATE literal with a time of day.
    db.executeCommitted(u"UPDATE T SET DT = '2026-01-02 03:04:05' WHERE ID = 1"_s);
    EXPECT_EQ(db.scalar(u"SELECT DT FROM T"_s).toDateTime(),
              QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
}

// Either of two engine codes is accepted, which is why the exception is caught by hand instead of
// with EXPECT_THROW. The count at the end shows that no row was stored with the character
// replaced.
TEST_F(DatabaseTest, CharacterOutsideWin1252IsRefused)
{
    try {
        db.executeCommitted(u"INSERT INTO T (ID, NM) VALUES (?, ?)"_s, {1, u"Ω ohm"_s});
        FAIL() << "stored a character outside Windows-1252";
    } catch (const FbError &e) {
        EXPECT_TRUE(e.hasCode(gds::Transliteration) || e.hasCode(gds::ArithmeticOrTruncation)) << e.message().toStdString();
    }
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM T"_s).toInt(), 0);
}

// The columns are known once the statement is prepared; it's never executed here. Sizes are in
// characters as declared, 20 and 2, not in bytes of the connection's character set.
TEST_F(DatabaseTest, ColumnMetadataWithoutFetching)
{
    Transaction tr = db.startTransaction();
    Statement s = db.prepare(tr, u"SELECT ID, NM AS NOME, CS, DT, TX, ID + 1 AS CALC FROM T WHERE 1 = 0"_s);
    const auto &c = s.columns();
    ASSERT_EQ(c.size(), 6u);
    EXPECT_EQ(c[0].type, ColumnType::Integer);
    EXPECT_EQ(c[0].origin(), u"T.ID"_s);
    EXPECT_FALSE(c[0].nullable);
    EXPECT_EQ(c[1].alias, u"NOME"_s);
    EXPECT_EQ(c[1].name, u"NM"_s);
    EXPECT_EQ(c[1].type, ColumnType::Varchar);
    EXPECT_EQ(c[1].size, 20);
    EXPECT_EQ(c[2].type, ColumnType::Char);
    EXPECT_EQ(c[2].size, 2);
    EXPECT_EQ(c[3].type, ColumnType::DateTime);
    EXPECT_EQ(c[4].type, ColumnType::TextBlob);
    // ID + 1 is computed, so no table column stands behind it and its origin is empty.
    EXPECT_TRUE(c[5].origin().isEmpty());
    // The lookup goes by alias and ignores case: nome finds NOME, the second column, at index 1.
    EXPECT_EQ(s.columnIndex(u"nome"_s), 1);
}

TEST_F(DatabaseTest, EngineErrorsCarryTheirCodes)
{
    db.executeCommitted(u"INSERT INTO T (ID) VALUES (1)"_s);
    // The row already stored has a null PARENT, which a foreign key allows, so the constraint can
    // be added after it.
    db.executeCommitted(u"ALTER TABLE T ADD CONSTRAINT FK_T FOREIGN KEY (PARENT) REFERENCES T (ID)"_s);
    struct Case
    {
        const char *sql;
        std::intptr_t code;
        int sqlCode;
    } cases[] = {
        {"INSERT INTO T (ID) VALUES (1)", gds::UniqueKeyViolation, -803},
        {"INSERT INTO T (ID, PARENT) VALUES (2, 99)", gds::ForeignKey, -530},
        {"SELECT * FROM NAO_EXISTE", gds::TableUnknown, -204},
    };
    // The first case repeats the key inserted above. The second takes a new key, so that only the
    // reference to the absent row 99 can fail. ADD_FAILURE doesn't leave the test, so the
    // remaining cases still run.
    for (const auto &c : cases) {
        try {
            db.executeCommitted(QString::fromUtf8(c.sql), {});
            ADD_FAILURE() << c.sql;
        } catch (const FbError &e) {
            EXPECT_TRUE(e.hasCode(c.code)) << c.sql << ": " << e.message().toStdString();
            EXPECT_EQ(e.sqlCode(), c.sqlCode) << c.sql;
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
}

TEST_F(DatabaseTest, LockConflictBetweenTwoConnections)
{
    db.executeCommitted(u"INSERT INTO T (ID, NM) VALUES (1, 'a')"_s);
    Database other = Database::attach(params);
    Transaction t1 = db.startTransaction();
    Transaction t2 = other.startTransaction();
    t1.execute(u"UPDATE T SET NM = 'b' WHERE ID = 1"_s);
    try {
        // t1 holds the row and is committed only further down by this same thread, so the update
        // has to fail on its own. A transaction that waited for the lock without limit would hang
        // the test here.
        t2.execute(u"UPDATE T SET NM = 'c' WHERE ID = 1"_s);
        FAIL() << "no conflict";
    } catch (const FbError &e) {
        EXPECT_TRUE(e.hasCode(gds::Deadlock) || e.hasCode(gds::UpdateConflict)) << e.message().toStdString();
    }
    t1.commit();
}

// Leaving the inner block destroys the transaction with no commit, and that alone has to undo the
// insert.
TEST_F(DatabaseTest, UncommittedTransactionRollsBackWhenDropped)
{
    {
        Transaction tr = db.startTransaction();
        tr.execute(u"INSERT INTO T (ID) VALUES (5)"_s);
    }
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM T"_s).toInt(), 0);
}

TEST_F(DatabaseTest, InsertReturningGivesTheNewKey)
{
    db.executeCommitted(u"CREATE GENERATOR G_T"_s);
    // GEN_ID adds 1 before it returns, so a generator set to 41 gives 42 as the new key.
    db.executeCommitted(u"SET GENERATOR G_T TO 41"_s);
    Transaction tr = db.startTransaction();
    Statement s = db.prepare(tr, u"INSERT INTO T (ID, NM) VALUES (GEN_ID(G_T, 1), :NM) RETURNING ID"_s);
    s.setParam(u"NM"_s, u"x"_s);
    s.execute(tr);
    // The RETURNING values arrive as a result of exactly one row: the first fetch delivers it and
    // the second finds the end.
    ASSERT_TRUE(s.fetch());
    EXPECT_EQ(s.value(0).toInt(), 42);
    EXPECT_FALSE(s.fetch());
    tr.commit();
}

#ifndef _WIN32
// A server that takes the connection but never answers: the attachment gives up after the
// connection's timeout instead of waiting for the engine's own minutes.
TEST(DatabaseTimeout, AServerThatDoesNotAnswerFails)
{
    // The socket listens but never accepts. The system still completes the TCP connection from the
    // backlog, so connecting succeeds and only the answer is missing.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left at zero, so the system picks a free one; getsockname then tells which, for
    // use in the server name.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);

    ConnectionParams p;
    p.serverName = u"127.0.0.1/%1:/dados/vireo.idb"_s.arg(ntohs(address.sin_port));
    p.userName = u"SYSDBA"_s;
    p.password = u"x"_s;
    p.connectTimeout = 1;
    EXPECT_THROW(Database::attach(p), FbError);
    ::close(listener);
}
#endif

TEST_F(DatabaseTest, CreateRefusesAnExistingFile)
{
    // SetUp has already created a database with these parameters, so a second create finds it
    // there.
    EXPECT_THROW(Database::create(params), DbUsageError);
}

TEST_F(DatabaseTest, ConnectionWideTransactionTakesAutoRunWork)
{
    auto insert = [&](int id) {
        db.autoRun([&](Transaction &t) { t.execute(u"INSERT INTO T (ID) VALUES (?)"_s, {id}); });
    };
    insert(1); // committed on its own
    // From here autoRun uses the open work instead of committing for itself. The rollback
    // therefore takes rows 2 and 3 together and leaves row 1; row 4, committed with the next work,
    // makes the count 2.
    db.startWork();
    insert(2);
    insert(3);
    EXPECT_THROW(db.startWork(), DbUsageError);
    EXPECT_THROW(db.detach(), DbUsageError); // not with work pending
    db.rollbackWork();
    EXPECT_FALSE(db.inWork());
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM T"_s).toInt(), 1);
    db.startWork();
    insert(4);
    db.commitWork();
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM T"_s).toInt(), 2);
    // A failing autoRun outside work leaves nothing behind.
    EXPECT_THROW(db.autoRun([&](Transaction &t) {
        t.execute(u"INSERT INTO T (ID) VALUES (9)"_s);
        // The repeated key fails, and the first insert of 9 must go with it: both ran in the one
        // transaction that autoRun opened.
        t.execute(u"INSERT INTO T (ID) VALUES (9)"_s);
    }),
                 FbError);
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM T"_s).toInt(), 2);
}

TEST_F(DatabaseTest, SessionHandsOutTheFirstOpenDatabase)
{
    // The session's list is shared by the whole process, so this holds only while no earlier test
    // has left an open database registered. The test ends with none open for the same reason.
    EXPECT_FALSE(Session::firstOpen().has_value());
    Session::registerDatabase(db);
    Database other = Database::attach(params);
    Session::registerDatabase(other);
    ASSERT_TRUE(Session::firstOpen().has_value());
    EXPECT_EQ(Session::first().handle(), db.handle());
    // db is closed but not unregistered; the next lookup has to pass over it and give the second
    // database.
    db.detach();
    EXPECT_EQ(Session::first().handle(), other.handle());
    Session::unregisterDatabase(other);
    EXPECT_THROW(Session::first(), DbUsageError);
}

// The work transaction lives inside the attachment. If it counted as an owner too, the two would
// keep each other alive, and dropping the last Database would leave the transaction open.
TEST_F(DatabaseTest, WorkTransactionDoesNotKeepTheAttachmentAlive)
{
    Database second = Database::attach(params);
    second.startWork();
    second.work().execute(u"INSERT INTO T (ID) VALUES (1)"_s);
    second = Database(); // last owner gone: the work is rolled back and the file closed
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM T"_s).toInt(), 0);
}

TEST_F(DatabaseTest, CopiesShareOneAttachmentThatDetachClosesForAll)
{
    // The engine's monitoring tables keep one picture for as long as a transaction lasts, so the
    // counts follow reality only if each call reads in a new transaction.
    const auto attachments = [&] {
        return db.scalar(u"SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0"_s).toInt();
    };
    // Later counts are compared with this one, since the fixture's own attachment is already among
    // them.
    const int before = attachments();
    Database a = Database::attach(params);
    {
        Database b = a;
        Database c;
        c = b;
        EXPECT_EQ(c.handle(), a.handle());
        EXPECT_EQ(attachments(), before + 1) << "a copy makes no attachment of its own";
    }
    EXPECT_TRUE(a.isOpen()) << "copies going away leave the attachment open";

    Database copy = a;
    {
        Transaction pending = copy.startTransaction();
        pending.execute(u"INSERT INTO T (ID) VALUES (1)"_s);
        // The engine would refuse too, but leave the attachment shut down.
        EXPECT_THROW(a.detach(), DbUsageError) << "not while a copy's transaction is active";
        pending.commit();
    }
    // The lambda ends its transaction on return, so that only the prepared statement is left.
    // Unlike an active transaction, it must not keep detach from working.
    Statement prepared = [&] {
        Transaction t = copy.startTransaction();
        return copy.prepare(t, u"SELECT ID FROM T"_s);
    }();
    a.detach();
    EXPECT_FALSE(a.isOpen());
    EXPECT_FALSE(copy.isOpen()) << "one detach closes every copy";
    EXPECT_THROW(copy.scalar(u"SELECT 1 FROM RDB$DATABASE"_s), DbUsageError);
    EXPECT_THROW(copy.startTransaction(), DbUsageError);
    EXPECT_EQ(attachments(), before);
    // Detaching an attachment that another copy has already closed does nothing and is no error.
    EXPECT_NO_THROW(copy.detach());
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM T"_s).toInt(), 1) << "committed work stays";
    prepared = Statement(); // a statement outliving its attachment is freed quietly

    {
        Database last = Database::attach(params);
        Database other = last;
        // Assigning an empty Database gives up one of two owners, so the attachment must stay
        // until other leaves the block.
        last = Database();
        EXPECT_EQ(attachments(), before + 1);
    }
    EXPECT_EQ(attachments(), before) << "the last copy closes the attachment";
}

namespace {

// The connection-wide transaction through the scopes that start or join it.
class WorkScopeTest : public DatabaseTest
{
protected:
    // autoRun joins whatever work is open on db and commits by itself when there is none, so the
    // tests needn't pass a scope to it.
    void insert(int id)
    {
        db.autoRun([&](Transaction &t) { t.execute(u"INSERT INTO T (ID) VALUES (?)"_s, {id}); });
    }
    int rows() { return db.scalar(u"SELECT COUNT(*) FROM T"_s).toInt(); }

    // Records which actions ran and in what order. Actions capture the fixture, so they can still
    // run after the scope that registered them is gone.
    QStringList events;
};

} // namespace

// Row 1 is committed, row 2 is dropped because its scope ends without commit, and row 3 goes when
// the exception leaves the scope. That leaves one row, and row 4 makes two.
TEST_F(WorkScopeTest, TheScopeThatStartsTheTransactionDecides)
{
    {
        WorkScope work(db);
        EXPECT_FALSE(work.joined());
        EXPECT_TRUE(db.inWork());
        insert(1);
        work.commit();
    }
    EXPECT_FALSE(db.inWork());
    {
        WorkScope work(db);
        insert(2); // left without commit
    }
    EXPECT_FALSE(db.inWork());
    EXPECT_THROW(([&] {
                     WorkScope work(db);
                     insert(3);
                     throw std::runtime_error("falhou");
                 })(),
                 std::runtime_error);
    EXPECT_FALSE(db.inWork());
    EXPECT_EQ(rows(), 1);

    WorkScope again(db); // a new transaction after all that
    insert(4);
    again.commit();
    EXPECT_EQ(rows(), 2);
}

TEST_F(WorkScopeTest, AJoinedScopeLeavesTheDecisionToTheOuterOne)
{
    WorkScope outer(db);
    {
        WorkScope inner(db);
        EXPECT_TRUE(inner.joined());
        insert(1);
        // The actions belong to the transaction, not to the inner scope: they wait for the outer
        // commit, which then runs the commit action and drops the rollback one.
        inner.onCommit([&] { events << u"committed"_s; });
        inner.onRollback([&] { events << u"rolled back"_s; });
        inner.commit();
    }
    EXPECT_TRUE(db.inWork()); // the inner commit committed nothing
    EXPECT_TRUE(events.isEmpty());
    // A second connection sees committed rows only, so it tells apart what db sees inside its own
    // transaction from what is really stored.
    Database other = Database::attach(params);
    EXPECT_EQ(other.scalar(u"SELECT COUNT(*) FROM T"_s).toInt(), 0);
    outer.commit();
    EXPECT_EQ(events, QStringList{u"committed"_s});
    EXPECT_EQ(other.scalar(u"SELECT COUNT(*) FROM T"_s).toInt(), 1);
}

TEST_F(WorkScopeTest, AFailedJoinedPartIsNeverCommittedWithTheRest)
{
    WorkScope outer(db);
    outer.onRollback([&] { events << u"rolled back"_s; });
    insert(1);
    // The part fails half-way, and its caller goes on regardless.
    EXPECT_THROW(([&] {
                     WorkScope inner(db);
                     insert(2);
                     insert(2);
                 })(),
                 FbError);
    EXPECT_TRUE(db.inWork());
    // The commit of failed work rolls everything back, row 1 included, and reports it by throwing.
    // The rollback actions have run and the work is over by the time the exception arrives.
    EXPECT_THROW(outer.commit(), DbUsageError);
    EXPECT_FALSE(db.inWork());
    EXPECT_EQ(events, QStringList{u"rolled back"_s});
    EXPECT_EQ(rows(), 0);
}

TEST_F(WorkScopeTest, RollbackActionsRunHoweverTheTransactionEnds)
{
    {
        WorkScope work(db);
        work.onRollback([&] { events << u"scope"_s; });
    }
    // This work is started on the database itself, so the scope below only joins it, and its
    // commit decides nothing. rollbackWork then runs the rollback action and never the commit one.
    db.startWork();
    {
        WorkScope joined(db);
        joined.onRollback([&] { events << u"rollbackWork"_s; });
        joined.onCommit([&] { events << u"never"_s; });
        joined.commit();
    }
    db.rollbackWork();
    EXPECT_EQ(events, (QStringList{u"scope"_s, u"rollbackWork"_s}));
}

TEST_F(WorkScopeTest, ACommitActionMayStartTheNextTransaction)
{
    WorkScope work(db);
    // startWork refuses to run while work is open, so commit actions must be called after the old
    // transaction has fully ended.
    work.onCommit([&] { db.startWork(); });
    work.commit();
    EXPECT_TRUE(db.inWork());
    db.rollbackWork();
}

// A desktop log-out sends SIGTERM: the program is asked to end and its connection still
// works until it does, instead of the engine shutting it down under the running program.
TEST_F(DatabaseTest, ATerminationSignalAsksTheProgramAndKeepsTheConnection)
{
    // Atomic because the handler may be called on another thread while this one polls.
    std::atomic<bool> asked{false};
    // Set before the signal is raised, since an unhandled SIGTERM would end the test program.
    vireo::db::setTerminationRequestHandler([&] { asked = true; });
    db.executeCommitted(u"INSERT INTO T (ID) VALUES (1)"_s);
    ::raise(SIGTERM);
    // Waits up to 2000 times 10 ms, about 20 seconds, and stops as soon as the handler has run.
    for (int i = 0; i < 2000 && !asked; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The handler refers to the local variable asked, so it has to be removed before the test
    // returns.
    vireo::db::setTerminationRequestHandler({});
    EXPECT_TRUE(asked);
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM T"_s).toInt(), 1);
    db.detach();
    EXPECT_FALSE(db.isOpen());
}

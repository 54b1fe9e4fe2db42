// Opens a query of 100,000 rows and reads every row, through the data set and through the data
// layer's statement alone, then scrolls the data set once over the rows it holds; prints rows/s
// and the ratio. Run by hand:
//   build/bin/bench_dataset [rows]
#include "vireo/db/Database.h"
#include "vireo/db/Query.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

using namespace vireo::db;

namespace {

// Both sides run this same text, and scroll looks up ID and NM by name, so those two must stay in
// it.
const QString kSelect = u"SELECT ID, NM, VL, DT, CS FROM B"_s;

void fill(Database &db, int rows)
{
    db.executeCommitted(u"CREATE TABLE B (ID INTEGER NOT NULL PRIMARY KEY, NM VARCHAR(55), VL DOUBLE PRECISION, DT DATE, CS CHAR(1))"_s);
    Transaction tr = db.startTransaction();
    Statement s = db.prepare(tr, u"INSERT INTO B (ID, NM, VL, DT, CS) VALUES (?, ?, ?, ?, ?)"_s);
    const QDateTime when(QDate(2026, 12, 1), QTime(10, 0));
    for (int i = 0; i < rows; ++i) {
        // The loop counter is the primary key, so the ids run from 0 to rows - 1 without
        // duplicates.
        s.setParams({i, u"Rua das Acácias número %1"_s.arg(i), i * 1.5, when, u"S"_s});
        s.execute(tr);
    }
    tr.commit();
}

// The clock covers starting the transaction, preparing, executing, fetching and committing. check
// receives the number of rows fetched.
double rawLayer(Database &db, qint64 &check)
{
    QElapsedTimer t;
    t.start();
    Transaction tr = db.startTransaction({TransactionOptions::Isolation::ReadCommitted, true, 0});
    Statement s = db.prepare(tr, kSelect);
    s.execute(tr);
    // The rows are kept, as the data set keeps its own; dropping them would make this side cheaper
    // than the one it is compared with.
    std::vector<Row> rows;
    while (s.fetch())
        rows.push_back(s.row());
    tr.commit();
    check = qint64(rows.size());
    // The time is read before the locals are destroyed, so freeing the rows is not counted.
    return t.nsecsElapsed() / 1e9;
}

// Needs the database and SQL already set, and leaves the query open for scroll.
double dataSet(Query &q, qint64 &check)
{
    QElapsedTimer t;
    t.start();
    q.open();
    check = q.recordCount();
    return t.nsecsElapsed() / 1e9;
}

// Runs on the query that dataSet left open. The fields are looked up once, so the loop pays only
// for moving and reading.
double scroll(Query &q, qint64 &check)
{
    QElapsedTimer t;
    t.start();
    Field *id = q.fieldByName(u"ID"_s);
    Field *nm = q.fieldByName(u"NM"_s);
    // Summing uses every value read, so the reads cannot be dropped as dead code. Row 0 adds 0 +
    // 24, the length of its name; row 10 adds 10 + 25.
    qint64 sum = 0;
    for (q.first(); !q.eof(); q.next())
        sum += id->asInteger() + nm->asString().size();
    check = sum;
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    ConnectionParams p;
    p.serverName = dir.filePath(u"bench.fdb"_s);
    p.userName = u"SYSDBA"_s;
    Database db = Database::create(p);
    fill(db, rows);

    qint64 rawRows = 0, setRows = 0, sum = 0;
    rawLayer(db, rawRows); // warm the page cache for both
    const double raw = rawLayer(db, rawRows);
    Query q;
    q.setDatabase(db);
    q.setSql(kSelect);
    const double set = dataSet(q, setRows);
    const double again = scroll(q, sum);

    std::printf("rows: %d (raw %lld, data set %lld)\n", rows, static_cast<long long>(rawRows),
                static_cast<long long>(setRows));
    std::printf("open and fetch all, statement alone: %8.3f s  %10.0f rows/s\n", raw, rows / raw);
    std::printf("open and fetch all, data set:        %8.3f s  %10.0f rows/s\n", set, rows / set);
    std::printf("data set / statement time ratio:     %8.2f\n", set / raw);
    std::printf("scroll the data set once (in memory): %7.3f s  %10.0f rows/s\n", again, rows / again);
    // Success means only that both sides counted the same rows; the time ratio plays no part.
    return rawRows == setRows ? 0 : 1;
}

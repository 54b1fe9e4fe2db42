// The client data set against the query it reads from: opening N rows through the provider
// beside opening the query itself, and writing M new rows with keys from a key procedure in
// one apply beside the same procedure calls and inserts through prepared statements in one
// transaction. Prints each figure beside its anchor and the ratio. Run by hand:
//   build/bin/bench_client_dataset [rows] [new rows]
#include "kvx/KvxClientDataSet.h"
#include "kvx/KvxDataSetProvider.h"
#include "kvx/KvxQuery.h"
#include "kvx/KvxStoredProc.h"

#include "vireo/db/Database.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

using namespace vireo::db;

namespace {

// ID_OBRA has to stay in this list, since main names it as the key field of both the query and the
// client.
const QString kSelect = u"SELECT ID_OBRA, NM_OBRA, VL_AREA_CONSTR, DT_ALVARA FROM OBRA"_s;

// The filled rows draw their ids from the same generator that GERA_ID_OBRA uses, so keys handed
// out later cannot collide with the primary key. With 100000 rows the ids run from 1 to 100000,
// and the first key the procedure gives is 100001.
void fill(Database &db, int rows)
{
    db.executeCommitted(u"CREATE TABLE OBRA (ID_OBRA INTEGER NOT NULL PRIMARY KEY, NM_OBRA VARCHAR(55), "
                         "VL_AREA_CONSTR DOUBLE PRECISION, DT_ALVARA DATE)"_s);
    db.executeCommitted(u"CREATE GENERATOR SEQUENCIAL_OBRA"_s);
    db.executeCommitted(u"CREATE PROCEDURE GERA_ID_OBRA RETURNS (RESULT INTEGER) AS "
                         "BEGIN RESULT = GEN_ID(SEQUENCIAL_OBRA, 1); END"_s);
    Transaction tr = db.startTransaction();
    Statement s = db.prepare(tr, u"INSERT INTO OBRA VALUES (GEN_ID(SEQUENCIAL_OBRA, 1), ?, ?, ?)"_s);
    const QDateTime when(QDate(2026, 12, 1), QTime(10, 0));
    for (int i = 0; i < rows; ++i) {
        // Three values serve four columns, because the id comes from GEN_ID inside the statement.
        s.setParams({u"Obra na Rua das Acácias número %1"_s.arg(i), i * 1.5, when});
        s.execute(tr);
    }
    tr.commit();
}

double seconds(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e9; }

// Each figure is set against an anchor over the same number of rows. A value of 0.5 s for 100000
// rows beside an anchor of 0.25 s prints 200000 rows/s and a ratio of 2.00; an anchor passed as
// its own value prints 1.00.
void line(const char *what, double value, double anchor, int rows)
{
    std::printf("%-44s %8.3f s  %10.0f rows/s   anchor %8.3f s   ratio %5.2f\n", what, value, rows / value, anchor,
                value / anchor);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int added = argc > 2 ? std::atoi(argv[2]) : 2000;
    QTemporaryDir dir;
    ConnectionParams p;
    p.serverName = dir.filePath(u"bench.fdb"_s);
    p.userName = u"SYSDBA"_s;
    Database db = Database::create(p);
    fill(db, rows);

    QObject owner;
    // The owner is declared after dir and db, so it is destroyed before them.
    auto *query = new kvx::KvxQuery(&owner);
    query->setDatabase(db);
    query->setSql(kSelect);
    auto *proc = new kvx::KvxStoredProc(&owner);
    proc->setDatabase(db);
    proc->setStoredProcName(u"GERA_ID_OBRA"_s);
    query->SetAutoKeyFieldName(u"ID_OBRA"_s);
    query->SetAutoKeyStoredProc(proc);
    auto *provider = new kvx::KvxDataSetProvider(&owner);
    // The client below refers to its provider by this object name, so both strings must match.
    provider->setObjectName(u"dspObra"_s);
    provider->SetDataSet(query);
    auto *client = new kvx::KvxClientDataSet(&owner);
    client->SetProviderName(u"dspObra"_s);
    client->SetAutoIncFieldName(u"ID_OBRA"_s);
    client->SetKVXOptions({});

    query->open(); // warms the page cache for both
    query->close();
    QElapsedTimer t;
    t.start();
    query->open();
    // The count is taken before the clock is read, so any work needed to answer it is charged to
    // the query, and likewise to the client below.
    const int queryRows = query->recordCount();
    const double queryOpen = seconds(t);
    // The provider reads from this same query object, so it is closed before the client opens.
    query->close();
    t.restart();
    client->open();
    const int clientRows = client->recordCount();
    const double clientOpen = seconds(t);

    // The anchor: the procedure and an insert per row, prepared once, in one transaction.
    t.restart();
    {
        // The inner scope ends both statements and the transaction before the client writes to the
        // same table.
        Transaction tr = db.startTransaction();
        Statement key = db.prepare(tr, u"EXECUTE PROCEDURE GERA_ID_OBRA"_s);
        Statement insert = db.prepare(tr, u"INSERT INTO OBRA (ID_OBRA, NM_OBRA, VL_AREA_CONSTR) VALUES (?, ?, ?)"_s);
        for (int i = 0; i < added; ++i) {
            key.execute(tr);
            key.fetch();
            // The key is taken out before the cursor closes, and the cursor closes before the
            // statement runs again in the next pass.
            const Value id = key.value(0);
            key.closeCursor();
            insert.setParams({id, u"Nova obra %1"_s.arg(i), i * 2.0});
            insert.execute(tr);
        }
        tr.commit();
    }
    const double bareApply = seconds(t);
    // These edits run before the clock restarts, so clientApply covers ApplyUpdates alone. ID_OBRA
    // is left unset here.
    for (int i = 0; i < added; ++i) {
        client->append();
        client->fieldByName(u"NM_OBRA"_s)->setAsString(u"Nova obra %1"_s.arg(i));
        client->fieldByName(u"VL_AREA_CONSTR"_s)->setAsFloat(i * 2.0);
        client->post();
    }
    t.restart();
    client->ApplyUpdates();
    const double clientApply = seconds(t);
    const int written = db.scalar(u"SELECT COUNT(*) FROM OBRA"_s).toInt();

    std::printf("rows: %d (query %d, client %d); new rows: %d (table now %d)\n", rows, queryRows, clientRows, added,
                written);
    line("open and read all, client via provider", clientOpen, queryOpen, rows);
    line("  anchor: the query itself", queryOpen, queryOpen, rows);
    line("apply new rows, keys from the procedure", clientApply, bareApply, added);
    line("  anchor: procedure + insert, prepared", bareApply, bareApply, added);
    std::printf("goals: open ratio <= 2.0, apply ratio <= 3.0\n");
    // Both opens must count the same rows, and the table must hold the filled rows plus both
    // batches: 100000 and 2000 give 104000. The ratios do not affect the exit code.
    return queryRows == clientRows && written == rows + 2 * added ? 0 : 1;
}

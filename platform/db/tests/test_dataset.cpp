/*
 * Runs the data set layer against a real database: queries, their fields, the data sources that
 * link them to controls or detail queries, and the ways of writing changes back. Most tests fill a
 * table, open a query, move or edit through it and then ask the database itself what arrived, so
 * that the rows in memory and the stored rows are checked separately. Changes take one of two
 * paths: a live query writes at each post, while cached updates wait for applyCachedUpdates() and
 * stay pending until commitUpdates(). A failed or aborted operation is followed by a look at the
 * state and the row count, since the user's edit has to survive it.
 */
#include "vireo/test/DataSetTest.h"

#include "vireo/db/Abort.h"
#include "vireo/db/DataSetError.h"
#include "vireo/db/DataSource.h"
#include "vireo/db/FbError.h"
#include "vireo/db/StoredProc.h"
#include "vireo/db/UpdateSql.h"

#include <QDateTime>

#include <string>

using namespace Qt::StringLiterals;

using namespace vireo::db;

TEST_F(DataSetTest, FieldsComeFromTheStatementsColumns)
{
    auto q = query(u"SELECT W.ID, W.NM AS NOME, W.AREA, W.DT, W.QT, W.TX, O.KIND, W.ID * 2 AS DOBRO "
                    "FROM WORK W JOIN OWNER O ON O.ID = W.OWNER_ID"_s);
    q->open();
    // Unknown as the type means that the type is not checked, and an empty origin is what a
    // computed column must give. An alias changes a field's name but not its origin: NOME still
    // comes from WORK.NM.
    struct Expected
    {
        const char *name;
        FieldType type;
        int size;
        const char *origin;
    } expected[] = {
        {"ID", FieldType::Integer, 0, "WORK.ID"},    {"NOME", FieldType::String, 30, "WORK.NM"},
        {"AREA", FieldType::Float, 0, "WORK.AREA"},  {"DT", FieldType::DateTime, 0, "WORK.DT"},
        {"QT", FieldType::SmallInt, 0, "WORK.QT"},   {"TX", FieldType::Memo, 0, "WORK.TX"},
        {"KIND", FieldType::FixedChar, 1, "OWNER.KIND"}, {"DOBRO", FieldType::Unknown, 0, ""},
    };
    ASSERT_EQ(q->fieldCount(), int(std::size(expected)));
    for (int i = 0; i < q->fieldCount(); ++i) {
        const Field *f = q->field(i);
        const Expected &e = expected[i];
        EXPECT_EQ(f->fieldName(), QString::fromUtf8(e.name));
        if (e.type != FieldType::Unknown) {
            EXPECT_EQ(f->dataType(), e.type) << e.name;
        }
        EXPECT_EQ(f->size(), e.size) << e.name;
        EXPECT_EQ(f->origin(), QString::fromUtf8(e.origin)) << e.name;
        EXPECT_EQ(f->displayLabel(), f->fieldName());
        EXPECT_FALSE(f->isRequired());
        EXPECT_EQ(f->fieldKind(), FieldKind::Data);
    }
    // No rows were added, so the result is empty: it stands at its beginning and its end at once,
    // and the current row is -1 rather than 0.
    EXPECT_TRUE(q->isEmpty());
    EXPECT_TRUE(q->bof());
    EXPECT_TRUE(q->eof());
    EXPECT_EQ(q->currentRow(), -1);
    // Names are found whatever their case. findField() gives a result that can be tested, while
    // fieldByName() throws when the name is unknown.
    EXPECT_TRUE(q->findField(u"nome"_s));
    EXPECT_THROW(q->fieldByName(u"NADA"_s), DataSetError);
}

TEST_F(DataSetTest, NavigationKeepsBofAndEofAsTheDesktopModelDoes)
{
    addWorks(3);
    auto q = query(u"SELECT ID FROM WORK ORDER BY ID"_s);
    q->open();
    Field *id = q->fieldByName(u"ID"_s);
    EXPECT_TRUE(q->bof());
    EXPECT_FALSE(q->eof());
    EXPECT_EQ(id->asInteger(), 1);
    q->next();
    q->next();
    EXPECT_EQ(id->asInteger(), 3);
    // Standing on the last row is not yet the end; it takes a move past that row, or last(), to
    // set eof.
    EXPECT_FALSE(q->eof());
    q->next(); // past the last row: stays there, eof set
    EXPECT_EQ(id->asInteger(), 3);
    EXPECT_TRUE(q->eof());
    q->prior();
    EXPECT_FALSE(q->eof());
    EXPECT_EQ(id->asInteger(), 2);
    q->first();
    // The same rule at the other end: the failed step back sets bof and leaves the first row
    // current.
    q->prior();
    EXPECT_TRUE(q->bof());
    EXPECT_EQ(id->asInteger(), 1);
    q->last();
    EXPECT_TRUE(q->eof());
    EXPECT_EQ(q->currentRow(), 2);
    EXPECT_EQ(q->recordCount(), 3);
    // moveBy() returns the distance really covered: from row 2 a move of -5 stops at row 0 and
    // gives -2.
    EXPECT_EQ(q->moveBy(-5), -2);
    EXPECT_TRUE(q->bof());
    q->close();
    EXPECT_EQ(q->recordCount(), 0);
    EXPECT_THROW(q->next(), DataSetError);
}

TEST_F(DataSetTest, LargeResultIsReadInPacketsAndKept)
{
    addWorks(450);
    auto q = query(u"SELECT ID, NM FROM WORK ORDER BY ID"_s);
    DataSource src;
    src.setDataSet(q.get());
    int fetchedSignals = 0;
    QObject::connect(&src, &DataSource::rowsFetched, [&](int, int) { ++fetchedSignals; });
    q->open();
    // Opening reads only a first part of the 450 rows. This has to be checked before the calls
    // below, because they make the query read further.
    EXPECT_LT(q->fetchedRowCount(), 450);
    EXPECT_FALSE(q->isAllFetched());
    // Rows are counted from 0, so row 300 holds ID 301. Moving there makes the query read at least
    // that far, which the source reports through rowsFetched.
    q->setCurrentRow(300);
    EXPECT_EQ(q->fieldByName(u"ID"_s)->asInteger(), 301);
    EXPECT_GT(fetchedSignals, 0);
    // Counting needs all rows, so this call reads the rest; that is why isAllFetched() is true
    // right after it.
    EXPECT_EQ(q->recordCount(), 450);
    EXPECT_TRUE(q->isAllFetched());
    // The rows stay in memory: changing the table does not change what was read.
    exec(u"DELETE FROM WORK"_s);
    q->first();
    EXPECT_EQ(q->fieldByName(u"NM"_s)->asString(), u"Obra 1"_s);
    // valueAt() takes the row as an argument, so the last row is read while the first one is
    // current.
    EXPECT_EQ(q->valueAt(449, q->fieldByName(u"ID"_s)).toInt(), 450);
}

TEST_F(DataSetTest, OpenInsideTheConnectionWideTransactionSeesItsWork)
{
    addWorks(250);
    // The new row is added inside the open transaction and is not committed when the query opens.
    // The count of 251 shows that the query reads within that same transaction.
    db.startWork();
    db.autoRun([](Transaction &tr) { tr.execute(u"INSERT INTO WORK (NM) VALUES ('nova')"_s); });
    auto q = query(u"SELECT ID, NM FROM WORK ORDER BY ID"_s);
    q->open();
    EXPECT_TRUE(q->isAllFetched()); // its cursor would not survive the commit
    EXPECT_EQ(q->fetchedRowCount(), 251);
    db.commitWork();
    // Works after the commit only because all rows were already in memory.
    q->last();
    EXPECT_EQ(q->fieldByName(u"NM"_s)->asString(), u"nova"_s);
}

TEST_F(DataSetTest, LocateByOneOrSeveralFields)
{
    addWorks(6);
    exec(u"INSERT INTO WORK (NM) VALUES ('Obra sem dono')"_s); // 7
    auto q = query(u"SELECT ID, OWNER_ID, NM, AREA FROM WORK ORDER BY ID"_s);
    q->open();
    struct Case
    {
        QString fields;
        std::vector<Value> values;
        // The first flag ignores upper and lower case, the second accepts a value that only begins
        // the text: with the first set, "obra 3" finds row 3, and with the second, "Obra" finds
        // row 1.
        LocateOptions options;
        int expectedId; // 0: not found
    } cases[] = {
        {u"ID"_s, {4}, {}, 4},
        {u"ID"_s, {u"5"_s}, {}, 5},
        {u"OWNER_ID;NM"_s, {u"222"_s, u"Obra 6"_s}, {}, 6},
        {u"OWNER_ID;NM"_s, {u"111"_s, u"Obra 6"_s}, {}, 0},
        {u"NM"_s, {u"obra 3"_s}, {}, 0},
        {u"NM"_s, {u"obra 3"_s}, {true, false}, 3},
        {u"NM"_s, {u"Obra"_s}, {false, true}, 1},
        {u"AREA"_s, {31.5}, {}, 3},
        {u"ID"_s, {u"x"_s}, {}, 0},
        {u"ID"_s, {Value()}, {}, 0},
        {u"OWNER_ID"_s, {Value()}, {}, 7},
        {u"OWNER_ID"_s, {QString()}, {}, 7}, // empty text is null
    };
    for (const Case &c : cases) {
        // Each case starts on the row with ID 2. A failed search must leave that row current, and
        // the partial match that gives ID 1 shows that the search starts from the first row and
        // not from the current one.
        q->setCurrentRow(1);
        const bool found = q->locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.expectedId != 0) << c.fields.toStdString();
        EXPECT_EQ(q->fieldByName(u"ID"_s)->asInteger(), c.expectedId ? c.expectedId : 2)
            << c.fields.toStdString();
    }
    q->setCurrentRow(1);
    EXPECT_EQ(q->lookup(u"ID"_s, {5}, u"NM"_s).toString(), u"Obra 5"_s);
    EXPECT_EQ(q->currentRow(), 1); // a lookup does not move
}

TEST_F(DataSetTest, DeclaredFieldsKeepTheirSettingsOverReopens)
{
    addWorks(1);
    auto q = query(u"SELECT ID, NM FROM WORK"_s);
    // A field may be declared before the statement has told its columns. Opening then binds this
    // same object and fills in its data type, so pointers and settings held by the program remain
    // valid.
    Field *nm = q->addField(u"NM"_s);
    nm->setDisplayLabel(u"Nome da Obra"_s);
    nm->setRequired(true);
    q->open();
    EXPECT_EQ(q->fieldByName(u"NM"_s), nm);
    EXPECT_EQ(nm->dataType(), FieldType::String);
    q->close();
    q->open();
    EXPECT_EQ(q->fieldByName(u"NM"_s)->displayLabel(), u"Nome da Obra"_s);

    // A declared field the statement lacks: open fails and the query stays closed.
    q->setSql(u"SELECT ID FROM WORK"_s);
    // NM is still declared but no longer selected. The failure must not leave a half-open query,
    // hence the check of isActive().
    EXPECT_THROW(q->open(), DataSetError);
    EXPECT_FALSE(q->isActive());
}

TEST_F(DataSetTest, EventsRunInTheirOrder)
{
    addWorks(1);
    auto q = query(u"SELECT ID, NM FROM WORK ORDER BY ID"_s);
    q->setLive(true);
    std::vector<std::string> log;
    // The name is captured by value because the returned function outlives the call to hook, while
    // the log is shared by reference.
    auto hook = [&](const char *name) { return [&log, name](DataSet &) { log.emplace_back(name); }; };
    q->beforeOpen = hook("beforeOpen");
    q->afterOpen = hook("afterOpen");
    q->beforeInsert = hook("beforeInsert");
    // Runs between beforeInsert and afterInsert, when the new row exists and can take defaults. It
    // can set values without an edit() because the row is already being inserted.
    q->onNewRecord = [&](DataSet &ds) {
        log.emplace_back("onNewRecord");
        ds.fieldByName(u"NM"_s)->setValue(u"padrão"_s);
    };
    q->afterInsert = hook("afterInsert");
    q->beforePost = hook("beforePost");
    q->afterPost = hook("afterPost");
    q->beforeEdit = hook("beforeEdit");
    q->afterEdit = hook("afterEdit");
    q->beforeCancel = hook("beforeCancel");
    q->afterCancel = hook("afterCancel");
    q->beforeDelete = hook("beforeDelete");
    q->afterDelete = hook("afterDelete");
    q->beforeClose = hook("beforeClose");
    q->afterClose = hook("afterClose");
    q->open();
    q->append();
    EXPECT_EQ(q->fieldByName(u"NM"_s)->asString(), u"padrão"_s);
    EXPECT_FALSE(q->isModified()); // defaults of a new row are not a change
    q->post();
    // An edit followed by a cancel logs its four events and no post; the row itself stays and is
    // the one deleted next.
    q->edit();
    q->cancel();
    q->deleteRecord();
    q->close();
    const std::vector<std::string> expected{"beforeOpen",   "afterOpen",  "beforeInsert", "onNewRecord", "afterInsert",
                                            "beforePost",   "afterPost",  "beforeEdit",   "afterEdit",   "beforeCancel",
                                            "afterCancel",  "beforeDelete", "afterDelete", "beforeClose", "afterClose"};
    EXPECT_EQ(log, expected);
}

TEST_F(DataSetTest, SilentAbortInABeforeEventRefusesTheOperation)
{
    addWorks(2);
    auto q = query(u"SELECT ID, NM FROM WORK ORDER BY ID"_s);
    q->setLive(true);
    q->beforeInsert = [](DataSet &) { abortSilently(); };
    q->beforeEdit = [](DataSet &) { abortSilently(); };
    q->beforeDelete = [](DataSet &) { abortSilently(); };
    q->beforePost = [](DataSet &) { abortSilently(); };
    q->open();
    // Abort leaves the operation as an exception and has to be caught by the caller. The refused
    // append and insert must not leave a blank row behind, which the count of 2 below confirms.
    EXPECT_THROW(q->append(), Abort);
    EXPECT_THROW(q->insert(), Abort);
    EXPECT_THROW(q->edit(), Abort);
    EXPECT_THROW(q->deleteRecord(), Abort);
    EXPECT_EQ(q->state(), DataSetState::Browse);
    EXPECT_EQ(q->recordCount(), 2);
    // Only the edit hook is removed, so the edit can begin while beforePost still refuses the
    // post.
    q->beforeEdit = nullptr;
    q->edit();
    q->fieldByName(u"NM"_s)->setValue(u"mudou"_s);
    EXPECT_THROW(q->post(), Abort);
    EXPECT_EQ(q->state(), DataSetState::Edit); // the edit is kept for the user
    q->cancel();
    // Neither the refused post nor the cancel wrote anything.
    EXPECT_EQ(count(u"WHERE NM = 'mudou'"_s), 0);
}

TEST_F(DataSetTest, ARequiredFieldLeftEmptyKeepsTheRowInEdit)
{
    auto q = query(u"SELECT ID, NM, AREA FROM WORK"_s);
    q->setLive(true);
    // Declaring one field does not limit the query to it: ID and NM still get fields when it
    // opens.
    q->addField(u"AREA"_s)->setRequired(true);
    q->open();
    q->append();
    q->fieldByName(u"NM"_s)->setValue(u"sem área"_s);
    try {
        q->post();
        FAIL() << "posted without the required field";
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.message(), u"O campo AREA deve ser informado."_s);
    }
    // The state stays Insert, so the missing value can be filled in and the same row posted again.
    EXPECT_EQ(q->state(), DataSetState::Insert);
    q->fieldByName(u"AREA"_s)->setValue(12.5);
    q->post();
    EXPECT_EQ(count(), 1);
}

TEST_F(DataSetTest, EditsOutsideEditModeAndOnReadOnlyDataAreRefused)
{
    addWorks(1);
    auto q = query(u"SELECT ID, NM FROM WORK"_s);
    q->open();
    // The query is browsing, and a field takes a value only while its row is being edited or
    // inserted.
    EXPECT_THROW(q->fieldByName(u"NM"_s)->setValue(u"x"_s), DataSetError);
    EXPECT_FALSE(q->canModify()); // neither live nor with update statements
    EXPECT_THROW(q->edit(), DataSetError);
    q->close();
    q->setLive(true);
    q->setReadOnly(true);
    q->open();
    EXPECT_FALSE(q->canModify());
    EXPECT_THROW(q->append(), DataSetError);
    // The setting takes effect on the open query, with no need to close it.
    q->setReadOnly(false);
    EXPECT_TRUE(q->canModify());
    // A read-only field refuses values even though the query as a whole is in edit.
    q->fieldByName(u"ID"_s)->setReadOnly(true);
    q->edit();
    EXPECT_THROW(q->fieldByName(u"ID"_s)->setValue(9), DataSetError);
}

TEST_F(DataSetTest, LiveQueryWritesAtOnceAndTakesTheKeyTheTableAssigns)
{
    addWorks(2);
    auto q = query(u"SELECT ID, NM, AREA, DT, TX FROM WORK ORDER BY ID"_s);
    q->setLive(true);
    q->open();
    // The table to write and its key were not named by the test; the query works them out from the
    // selected columns.
    EXPECT_EQ(q->updateTable(), u"WORK"_s);
    EXPECT_TRUE(q->fieldByName(u"ID"_s)->isKey());
    EXPECT_TRUE(q->canModify());

    q->append();
    q->fieldByName(u"NM"_s)->setValue(u"Escola"_s);
    q->fieldByName(u"TX"_s)->setValue(u"memória descritiva"_s);
    // The post writes to the table at once, without a separate apply.
    q->post();
    EXPECT_EQ(q->fieldByName(u"ID"_s)->asInteger(), 3); // from the trigger, through RETURNING
    // Read from the table and not from the query, so a text that only stayed in memory would not
    // pass.
    EXPECT_EQ(db.scalar(u"SELECT TX FROM WORK WHERE ID = 3"_s).toString(),
              u"memória descritiva"_s);

    // Only changed columns are written: a change another user made to AREA survives.
    q->first();
    // Changed behind the query's back: its own copy of the row still holds the old area, and
    // writing all columns would put that old value back.
    exec(u"UPDATE WORK SET AREA = 99 WHERE ID = 1"_s);
    q->edit();
    q->fieldByName(u"NM"_s)->setValue(u"Obra um"_s);
    q->post();
    EXPECT_EQ(db.scalar(u"SELECT NM FROM WORK WHERE ID = 1"_s).toString(), u"Obra um"_s);
    EXPECT_DOUBLE_EQ(db.scalar(u"SELECT AREA FROM WORK WHERE ID = 1"_s).toDouble(), 99.0);

    // The row after the deleted one becomes current. Three rows less one leaves two, and the first
    // of them has ID 2.
    q->deleteRecord();
    EXPECT_EQ(count(u"WHERE ID = 1"_s), 0);
    EXPECT_EQ(q->recordCount(), 2);
    EXPECT_EQ(q->fieldByName(u"ID"_s)->asInteger(), 2);
}

TEST_F(DataSetTest, LiveChangeOfARowRemovedMeanwhileIsAnUpdateConflict)
{
    addWorks(2);
    auto q = query(u"SELECT ID, NM FROM WORK ORDER BY ID"_s);
    q->setLive(true);
    q->open();
    // Removed after the query has read it, so the edit below can begin and only the write finds
    // that no row matches the key.
    exec(u"DELETE FROM WORK WHERE ID = 1"_s);
    q->edit();
    q->fieldByName(u"NM"_s)->setValue(u"perdida"_s);
    try {
        q->post();
        FAIL() << "wrote a row that is gone";
    } catch (const FbError &e) {
        EXPECT_TRUE(e.hasCode(gds::UpdateConflict));
    }
    EXPECT_EQ(q->state(), DataSetState::Edit);
    // The failed edit is still open and has to be given up before the delete is tried.
    q->cancel();
    // A delete that matches no row is an error just as an update is, and the row stays in the list
    // because the database did not confirm its removal.
    EXPECT_THROW(q->deleteRecord(), FbError);
    EXPECT_EQ(q->recordCount(), 2); // nothing removed from the rows either
}

TEST_F(DataSetTest, LiveNeedsOneTableAndItsKey)
{
    addOwners();
    addWorks(1);
    struct Case
    {
        const char *sql;
        bool canModify;
    } cases[] = {
        {"SELECT W.ID, W.NM, O.NM AS DONO FROM WORK W JOIN OWNER O ON O.ID = W.OWNER_ID", false},
        {"SELECT NM FROM WORK", false},
        {"SELECT ID, NM, AREA * 2 AS DOBRO FROM WORK", true},
    };
    for (const Case &c : cases) {
        auto q = query(QString::fromUtf8(c.sql));
        q->setLive(true);
        q->open();
        EXPECT_EQ(q->canModify(), c.canModify) << c.sql;
    }
    // A key given by name makes a table without one writable.
    exec(u"CREATE TABLE NOKEY (CODE INTEGER, NM VARCHAR(10))"_s);
    exec(u"INSERT INTO NOKEY VALUES (1, 'a')"_s);
    auto q = query(u"SELECT CODE, NM FROM NOKEY"_s);
    q->setLive(true);
    q->open();
    EXPECT_FALSE(q->canModify());
    q->close();
    // The key names are given while the query is closed and take effect at the next open.
    q->setKeyFields(u"CODE"_s);
    q->open();
    ASSERT_TRUE(q->canModify());
    q->edit();
    q->fieldByName(u"NM"_s)->setValue(u"b"_s);
    q->post();
    EXPECT_EQ(db.scalar(u"SELECT NM FROM NOKEY"_s).toString(), u"b"_s);
}

namespace {

// Parameters take the value of the field with the same name, and the prefix OLD_ gives the value
// before the edit, so the row is found even if its key was changed. RETURNING ID brings back the
// key the table assigns. The query is handed only a plain pointer to this object, so the callers
// create it before the query and it is destroyed after it.
std::unique_ptr<UpdateSql> workUpdates()
{
    auto u = std::make_unique<UpdateSql>();
    u->setInsertSql(u"INSERT INTO WORK (OWNER_ID, NM, AREA) VALUES (:OWNER_ID, :NM, :AREA) RETURNING ID"_s);
    u->setSql(UpdateKind::Modify, QStringList{u"UPDATE WORK SET NM = :NM, AREA = :AREA"_s, u"WHERE"_s,
                                u"  ID = :OLD_ID"_s});
    u->setDeleteSql(u"DELETE FROM WORK WHERE ID = :OLD_ID"_s);
    return u;
}

} // namespace

TEST_F(DataSetTest, CachedUpdatesStayPendingUntilAppliedAndCommitted)
{
    addWorks(3);
    auto u = workUpdates();
    auto q = query(u"SELECT ID, OWNER_ID, NM, AREA FROM WORK ORDER BY ID"_s);
    q->setCachedUpdates(true);
    q->setUpdateObject(u.get());
    q->open();
    Field *id = q->fieldByName(u"ID"_s);
    Field *nm = q->fieldByName(u"NM"_s);

    q->edit(); // row 1
    nm->setValue(u"primeira"_s);
    q->post();
    // A post ends the edit but writes nothing to the table, so the old value remains the one the
    // database still holds.
    EXPECT_EQ(nm->oldValue().toString(), u"Obra 1"_s);
    EXPECT_EQ(q->updateStatus(), UpdateStatus::Modified);
    q->next(); // row 2
    q->deleteRecord();
    q->append();
    nm->setValue(u"nova"_s);
    q->fieldByName(u"OWNER_ID"_s)->setValue(u"111"_s);
    q->post();
    // The key is assigned by the table, so a new row has none until its insert has run.
    EXPECT_TRUE(id->isNull());
    EXPECT_TRUE(q->updatesPending());
    // One changed, one deleted and one new row, and the table is still as it was.
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(db.scalar(u"SELECT NM FROM WORK WHERE ID = 1"_s).toString(), u"Obra 1"_s);

    // Applying runs the statements, but the rows keep their pending marks, because the transaction
    // may still be undone.
    q->applyCachedUpdates();
    EXPECT_EQ(db.scalar(u"SELECT NM FROM WORK WHERE ID = 1"_s).toString(), u"primeira"_s);
    EXPECT_EQ(count(u"WHERE ID = 2"_s), 0);
    EXPECT_EQ(count(u"WHERE NM = 'nova'"_s), 1);
    EXPECT_TRUE(q->updatesPending()); // until committed

    q->commitUpdates();
    EXPECT_FALSE(q->updatesPending());
    // Works 1 to 3 took the first three keys, so the new row gets 4.
    EXPECT_EQ(id->asInteger(), 4); // the key the table gave, through RETURNING
    EXPECT_EQ(q->updateStatus(), UpdateStatus::Unmodified);
    q->first();
    EXPECT_EQ(nm->oldValue().toString(), u"primeira"_s);
    // Three rows, less the deleted one, plus the new one.
    EXPECT_EQ(q->recordCount(), 3);
}

TEST_F(DataSetTest, CancelUpdatesBringsEveryRowBack)
{
    addWorks(3);
    auto u = workUpdates();
    auto q = query(u"SELECT ID, OWNER_ID, NM, AREA FROM WORK ORDER BY ID"_s);
    q->setCachedUpdates(true);
    q->setUpdateObject(u.get());
    q->open();
    Field *nm = q->fieldByName(u"NM"_s);
    q->edit();
    nm->setValue(u"mudada"_s);
    q->post();
    // The second edit of the same row checks that cancelling goes back to the value read from the
    // database and not to the result of the first post.
    q->edit();
    nm->setValue(u"mudada de novo"_s);
    q->post();
    q->next();
    q->deleteRecord();
    q->append();
    nm->setValue(u"nova"_s);
    q->post();
    q->cancelUpdates();
    EXPECT_FALSE(q->updatesPending());
    ASSERT_EQ(q->recordCount(), 3);
    QStringList names;
    // Names and order are both compared, so the deleted row has to return to its own place between
    // the other two.
    for (int r = 0; r < 3; ++r)
        names << q->valueAt(r, nm).toString();
    EXPECT_EQ(names, (QStringList{u"Obra 1"_s, u"Obra 2"_s, u"Obra 3"_s}));
    // Nothing may be left to apply. A forgotten rename or delete would lower the count below, and
    // a forgotten insert is ruled out by the row count above.
    q->applyCachedUpdates();
    EXPECT_EQ(count(u"WHERE NM LIKE 'Obra %'"_s), 3);
}

TEST_F(DataSetTest, UpdateErrorHookDecidesWhatHappensToTheApply)
{
    // Each case gives the action the hook chooses and what must follow: which exception leaves the
    // apply, how many good rows reach the table, and what the data set still holds.
    struct Case
    {
        UpdateAction action;
        bool throwsError;
        bool throwsAbort;
        int rowsWritten;      // of the two good rows
        bool failingPending;  // the failing row still pending after commit
        int rowsLeft = 3;     // in the data set
    } cases[] = {
        {UpdateAction::Fail, true, false, 0, true},
        {UpdateAction::Abort, false, true, 0, true},
        {UpdateAction::Skip, false, false, 2, true},
        {UpdateAction::Applied, false, false, 2, false},
        // The failing new row is gone; the others stay pending, their transaction undone.
        {UpdateAction::Revert, false, true, 0, false, 2},
    };
    for (const Case &c : cases) {
        exec(u"DELETE FROM WORK"_s);
        // The key 100 is already taken, so the insert of the second new row must fail. The query
        // selects only larger keys and therefore opens empty.
        exec(u"INSERT INTO WORK (ID, NM) VALUES (100, 'existente')"_s);
        auto u = std::make_unique<UpdateSql>();
        u->setInsertSql(u"INSERT INTO WORK (ID, NM) VALUES (:ID, :NM)"_s);
        auto q = query(u"SELECT ID, NM FROM WORK WHERE ID > 100"_s);
        q->setCachedUpdates(true);
        q->setUpdateObject(u.get());
        int calls = 0;
        QString failingName;
        // The hook receives the error and the kind of statement and answers by setting action.
        // During the call the failing row is current, so its fields can be read.
        q->onUpdateError = [&](DataSet &ds, const std::exception &e, UpdateKind kind, UpdateAction &action) {
            ++calls;
            EXPECT_EQ(kind, UpdateKind::Insert);
            EXPECT_TRUE(dynamic_cast<const FbError *>(&e));
            failingName = ds.fieldByName(u"NM"_s)->asString(); // positioned on the row
            action = c.action;
        };
        q->open();
        // The failing row is in the middle: with Skip or Applied the row after it must still be
        // written, which makes two, and with the others the row before it must be undone, which
        // makes none.
        const std::pair<int, const char *> rows[] = {{101, "boa 1"}, {100, "repetida"}, {102, "boa 2"}};
        for (const auto &[key, name] : rows) {
            q->append();
            q->fieldByName(u"ID"_s)->setValue(key);
            q->fieldByName(u"NM"_s)->setValue(QString::fromUtf8(name));
            q->post();
        }
        bool gotError = false, gotAbort = false;
        try {
            q->applyCachedUpdates();
            // Reached only when the apply returns; after an exception nothing is committed.
            q->commitUpdates();
        } catch (const Abort &) {
            gotAbort = true;
        } catch (const FbError &e) {
            gotError = e.hasCode(gds::UniqueKeyViolation) || e.hasCode(gds::NoDuplicates);
        }
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(failingName, u"repetida"_s);
        EXPECT_EQ(gotError, c.throwsError);
        EXPECT_EQ(gotAbort, c.throwsAbort);
        // Query::applyCachedUpdates runs in one transaction: an error undoes the good rows too.
        EXPECT_EQ(count(u"WHERE ID > 100"_s), c.rowsWritten);
        // When an exception leaves the apply, the rows remain pending whatever became of the
        // failing one. Revert shows this: its failing row is gone, but the two good ones still
        // wait.
        EXPECT_EQ(q->updatesPending(), c.throwsError || c.throwsAbort || c.failingPending);
        EXPECT_EQ(q->recordCount(), c.rowsLeft);
    }
}

TEST_F(DataSetTest, DetailFollowsItsMaster)
{
    addOwners();
    addWorks(5);
    auto owners = query(u"SELECT ID, NM FROM OWNER ORDER BY ID"_s);
    DataSource ownerSource;
    ownerSource.setDataSet(owners.get());
    auto works = query(u"SELECT ID, OWNER_ID, NM FROM WORK WHERE OWNER_ID = :ID ORDER BY ID"_s);
    // The parameter ID takes its value from the master's field of the same name, and each move of
    // the master runs the detail again with the new value.
    works->setMasterSource(&ownerSource);
    owners->open();
    works->open();
    EXPECT_EQ(works->recordCount(), 3); // owner 111: works 1, 3, 5
    EXPECT_EQ(owners->detailDataSets(), std::vector<DataSet *>{works.get()});
    owners->next();
    EXPECT_EQ(works->recordCount(), 2);
    EXPECT_EQ(works->fieldByName(u"OWNER_ID"_s)->asString(), u"222"_s);
    // The third owner has no works, so the detail is open but empty.
    owners->next();
    EXPECT_EQ(works->recordCount(), 0);

    // A parameter the program sets is kept over master moves.
    works->close();
    // A value set by the program cuts the link for this parameter: the detail keeps the three
    // works of owner 111 while the master moves on.
    works->paramByName(u"ID"_s).setValue(u"111"_s);
    works->open();
    owners->first();
    EXPECT_EQ(works->recordCount(), 3);
    owners->next();
    EXPECT_EQ(works->recordCount(), 3);

    // A closed detail stays closed.
    works->close();
    owners->first();
    EXPECT_FALSE(works->isActive());
}

TEST_F(DataSetTest, DetailLinkFieldsPairFieldsNamedAsTheParameters)
{
    addOwners();
    addWorks(2);
    auto works = query(u"SELECT ID, OWNER_ID, NM FROM WORK ORDER BY ID"_s);
    DataSource workSource;
    workSource.setDataSet(works.get());
    // The column is renamed to OWNER_ID so that the parameter, the master's field and the detail's
    // field share one name; that is what pairs the two fields below.
    auto owner = query(u"SELECT ID AS OWNER_ID, NM FROM OWNER WHERE ID = :OWNER_ID"_s);
    owner->setMasterSource(&workSource);
    works->open();
    owner->open();
    EXPECT_EQ(owner->fieldByName(u"NM"_s)->asString(), u"Ana"_s);
    std::vector<Field *> masterFields, detailFields;
    owner->detailLinkFields(masterFields, detailFields);
    ASSERT_EQ(detailFields.size(), 1u);
    EXPECT_EQ(masterFields[0], works->fieldByName(u"OWNER_ID"_s));
    EXPECT_EQ(detailFields[0], owner->fieldByName(u"OWNER_ID"_s));
    // Moving the master is enough: the field asked for next already belongs to the second owner.
    works->next();
    EXPECT_EQ(owner->fieldByName(u"NM"_s)->asString(), u"Bruno"_s);
    // Master inserting: the detail shows nothing for the blank row.
    works->setLive(true);
    works->close();
    works->open();
    owner->open();
    // The blank row has no OWNER_ID yet, so no owner can match it.
    works->append();
    EXPECT_TRUE(owner->isEmpty());
}

TEST_F(DataSetTest, DataSourceTellsControlsWhatHappens)
{
    addWorks(3);
    auto q = query(u"SELECT ID, NM FROM WORK ORDER BY ID"_s);
    q->setLive(true);
    DataSource src;
    src.setDataSet(q.get());
    // All signals go into one list, because their order across kinds is what is being checked.
    std::vector<std::string> log;
    QObject::connect(&src, &DataSource::activeChanged, [&](bool a) { log.push_back(a ? "active" : "inactive"); });
    QObject::connect(&src, &DataSource::stateChanged,
                     [&](DataSetState s) { log.push_back("state " + dataSetStateName(s).toStdString()); });
    QObject::connect(&src, &DataSource::dataChanged,
                     [&](Field *f) { log.push_back("data " + (f ? f->fieldName().toStdString() : "row")); });
    QObject::connect(&src, &DataSource::rowChanged, [&](int r) { log.push_back("row " + std::to_string(r)); });
    QObject::connect(&src, &DataSource::rowsReset, [&] { log.push_back("reset"); });
    QObject::connect(&src, &DataSource::updateRecord, [&] { log.push_back("update"); });

    q->open();
    q->next();
    // The edit is asked for through the source, as a control would do it, and returns true once
    // the data set is in edit.
    EXPECT_TRUE(src.edit());
    q->fieldByName(u"NM"_s)->setValue(u"x"_s);
    q->post();
    q->close();
    // The order matters to controls: "update" comes before the state returns to Browse, so a
    // control can still hand over what was typed. A change of the whole row carries no field and
    // is logged as "data row".
    const std::vector<std::string> expected{"active", "row 1", "state Edit", "data NM", "update",
                                            "state Browse", "data row", "inactive"};
    EXPECT_EQ(log, expected);

    // Detached controls hear one reset when attached again.
    q->open();
    // Drops what the open itself reported, so the list holds only what follows.
    log.clear();
    // The two moves are not reported one by one; enabling the controls sends a single reset and
    // then the row reached.
    q->disableControls();
    q->next();
    q->next();
    q->enableControls();
    EXPECT_EQ(log, (std::vector<std::string>{"reset", "row 2"}));

    // A source that does not edit automatically leaves the data set browsing.
    src.setAutoEdit(false);
    EXPECT_FALSE(src.edit());
    EXPECT_EQ(q->state(), DataSetState::Browse);

    // A data set that goes away leaves its controls with nothing to show.
    log.clear();
    // Destroys the query while the source still points to it. The source has to drop its pointer
    // by itself, or a control would reach a deleted object.
    q.reset();
    EXPECT_EQ(src.dataSet(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"inactive", "reset"}));
}

TEST_F(DataSetTest, SearchKeyMovesToTheRowOfTheKey)
{
    addWorks(4);
    auto q = query(u"SELECT ID, NM FROM WORK ORDER BY ID"_s);
    q->setLive(true);
    q->open();
    // In this state the fields take search values and not changes of the current row, so nothing
    // is posted.
    q->setKey();
    EXPECT_EQ(q->state(), DataSetState::SetKey);
    q->fieldByName(u"ID"_s)->setValue(3);
    EXPECT_TRUE(q->gotoKey());
    EXPECT_EQ(q->state(), DataSetState::Browse);
    EXPECT_EQ(q->fieldByName(u"NM"_s)->asString(), u"Obra 3"_s);
    q->setKey();
    q->fieldByName(u"ID"_s)->setValue(30);
    // A key that is not found returns false and leaves the row found before current.
    EXPECT_FALSE(q->gotoKey());
    EXPECT_EQ(q->fieldByName(u"ID"_s)->asInteger(), 3);
}

TEST_F(DataSetTest, TextValuesFitTheirColumn)
{
    auto q = query(u"SELECT ID, NM FROM WORK"_s);
    q->setLive(true);
    q->open();
    q->append();
    Field *nm = q->fieldByName(u"NM"_s);
    // NM holds 30 characters, and a longer text is cut to that length without an error.
    nm->setValue(QString(40, u'x'));
    EXPECT_EQ(nm->asString().size(), 30);
    nm->setValue(QString());
    EXPECT_TRUE(nm->isNull()); // empty text is stored as null
    q->post();
    // The stored value is checked too, so the empty text became null in the table and not only in
    // the field.
    EXPECT_TRUE(isNull(db.scalar(u"SELECT NM FROM WORK"_s)));
}

TEST_F(DataSetTest, StoredProcedureGivesItsOutputs)
{
    exec(u"CREATE PROCEDURE NEXT_WORK_KEY (STEP INTEGER) RETURNS (RESULT INTEGER) AS "
          "BEGIN RESULT = GEN_ID(GEN_WORK, :STEP); END"_s);
    StoredProc proc;
    proc.setDatabase(db);
    proc.setStoredProcName(u"Next_Work_Key"_s);
    // The parameters come from the procedure's definition in the database, inputs before outputs.
    // The procedure is found although its name is given in mixed case.
    ASSERT_EQ(proc.paramCount(), 2);
    EXPECT_EQ(proc.params()[0].paramType(), ParamType::Input);
    EXPECT_EQ(proc.params()[1].paramType(), ParamType::Output);
    proc.paramByName(u"STEP"_s).setValue(5);
    proc.execProc();
    EXPECT_EQ(proc.paramByName(u"Result"_s).asString(), u"5"_s);
    // The input keeps its value between calls. Each call moves the generator on by 5, from 0 to 5
    // and then to 10, so the second result shows that the procedure really ran again.
    proc.execProc();
    EXPECT_EQ(proc.paramByName(u"RESULT"_s).asInteger(), 10);

    StoredProc missing;
    missing.setDatabase(db);
    // Setting an unknown name does not throw here; the error comes when the procedure is run.
    missing.setStoredProcName(u"NAO_EXISTE"_s);
    EXPECT_THROW(missing.execProc(), DataSetError);
}

TEST_F(DataSetTest, ExecSqlRunsAStatementWithParameters)
{
    addWorks(4);
    auto q = query(u"UPDATE WORK SET NM = :NM WHERE ID > :ID"_s);
    q->paramByName(u"NM"_s).setValue(u"trocada"_s);
    q->paramByName(u"ID"_s).setValue(2);
    // The return value is the number of rows changed: with four works and ID > 2 these are works 3
    // and 4.
    EXPECT_EQ(q->execSql(), 2);
    EXPECT_EQ(count(u"WHERE NM = 'trocada'"_s), 2);
    // An update gives no rows to show, so opening it is an error of use and not a data set error.
    EXPECT_THROW(q->open(), DbUsageError);
}

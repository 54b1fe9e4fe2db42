#include "vireo/test/DataSetTest.h"

#include "vireo/db/Abort.h"
#include "vireo/db/DataSetError.h"
#include "vireo/db/DataSource.h"
#include "vireo/db/FbError.h"
#include "vireo/db/StoredProc.h"
#include "vireo/db/UpdateSql.h"

#include <QDateTime>

#include <string>

using namespace vireo::db;

TEST_F(DataSetTest, FieldsComeFromTheStatementsColumns)
{
    auto q = query(QStringLiteral("SELECT W.ID, W.NM AS NOME, W.AREA, W.DT, W.QT, W.TX, O.KIND, W.ID * 2 AS DOBRO "
                                  "FROM WORK W JOIN OWNER O ON O.ID = W.OWNER_ID"));
    q->open();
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
    EXPECT_TRUE(q->isEmpty());
    EXPECT_TRUE(q->bof());
    EXPECT_TRUE(q->eof());
    EXPECT_EQ(q->currentRow(), -1);
    EXPECT_TRUE(q->findField(QStringLiteral("nome")));
    EXPECT_THROW(q->fieldByName(QStringLiteral("NADA")), DataSetError);
}

TEST_F(DataSetTest, NavigationKeepsBofAndEofAsTheDesktopModelDoes)
{
    addWorks(3);
    auto q = query(QStringLiteral("SELECT ID FROM WORK ORDER BY ID"));
    q->open();
    Field *id = q->fieldByName(QStringLiteral("ID"));
    EXPECT_TRUE(q->bof());
    EXPECT_FALSE(q->eof());
    EXPECT_EQ(id->asInteger(), 1);
    q->next();
    q->next();
    EXPECT_EQ(id->asInteger(), 3);
    EXPECT_FALSE(q->eof());
    q->next(); // past the last row: stays there, eof set
    EXPECT_EQ(id->asInteger(), 3);
    EXPECT_TRUE(q->eof());
    q->prior();
    EXPECT_FALSE(q->eof());
    EXPECT_EQ(id->asInteger(), 2);
    q->first();
    q->prior();
    EXPECT_TRUE(q->bof());
    EXPECT_EQ(id->asInteger(), 1);
    q->last();
    EXPECT_TRUE(q->eof());
    EXPECT_EQ(q->currentRow(), 2);
    EXPECT_EQ(q->recordCount(), 3);
    EXPECT_EQ(q->moveBy(-5), -2);
    EXPECT_TRUE(q->bof());
    q->close();
    EXPECT_EQ(q->recordCount(), 0);
    EXPECT_THROW(q->next(), DataSetError);
}

TEST_F(DataSetTest, LargeResultIsReadInPacketsAndKept)
{
    addWorks(450);
    auto q = query(QStringLiteral("SELECT ID, NM FROM WORK ORDER BY ID"));
    DataSource src;
    src.setDataSet(q.get());
    int fetchedSignals = 0;
    QObject::connect(&src, &DataSource::rowsFetched, [&](int, int) { ++fetchedSignals; });
    q->open();
    EXPECT_LT(q->fetchedRowCount(), 450);
    EXPECT_FALSE(q->isAllFetched());
    q->setCurrentRow(300);
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID"))->asInteger(), 301);
    EXPECT_GT(fetchedSignals, 0);
    EXPECT_EQ(q->recordCount(), 450);
    EXPECT_TRUE(q->isAllFetched());
    // The rows stay in memory: changing the table does not change what was read.
    exec(QStringLiteral("DELETE FROM WORK"));
    q->first();
    EXPECT_EQ(q->fieldByName(QStringLiteral("NM"))->asString(), QStringLiteral("Obra 1"));
    EXPECT_EQ(q->valueAt(449, q->fieldByName(QStringLiteral("ID"))).toInt(), 450);
}

TEST_F(DataSetTest, OpenInsideTheConnectionWideTransactionSeesItsWork)
{
    addWorks(250);
    db.startWork();
    db.autoRun([](Transaction &tr) { tr.execute(QStringLiteral("INSERT INTO WORK (NM) VALUES ('nova')")); });
    auto q = query(QStringLiteral("SELECT ID, NM FROM WORK ORDER BY ID"));
    q->open();
    EXPECT_TRUE(q->isAllFetched()); // its cursor would not survive the commit
    EXPECT_EQ(q->fetchedRowCount(), 251);
    db.commitWork();
    q->last();
    EXPECT_EQ(q->fieldByName(QStringLiteral("NM"))->asString(), QStringLiteral("nova"));
}

TEST_F(DataSetTest, LocateByOneOrSeveralFields)
{
    addWorks(6);
    exec(QStringLiteral("INSERT INTO WORK (NM) VALUES ('Obra sem dono')")); // 7
    auto q = query(QStringLiteral("SELECT ID, OWNER_ID, NM, AREA FROM WORK ORDER BY ID"));
    q->open();
    struct Case
    {
        QString fields;
        std::vector<Value> values;
        LocateOptions options;
        int expectedId; // 0: not found
    } cases[] = {
        {QStringLiteral("ID"), {4}, {}, 4},
        {QStringLiteral("ID"), {QStringLiteral("5")}, {}, 5},
        {QStringLiteral("OWNER_ID;NM"), {QStringLiteral("222"), QStringLiteral("Obra 6")}, {}, 6},
        {QStringLiteral("OWNER_ID;NM"), {QStringLiteral("111"), QStringLiteral("Obra 6")}, {}, 0},
        {QStringLiteral("NM"), {QStringLiteral("obra 3")}, {}, 0},
        {QStringLiteral("NM"), {QStringLiteral("obra 3")}, {true, false}, 3},
        {QStringLiteral("NM"), {QStringLiteral("Obra")}, {false, true}, 1},
        {QStringLiteral("AREA"), {31.5}, {}, 3},
        {QStringLiteral("ID"), {QStringLiteral("x")}, {}, 0},
        {QStringLiteral("ID"), {Value()}, {}, 0},
        {QStringLiteral("OWNER_ID"), {Value()}, {}, 7},
        {QStringLiteral("OWNER_ID"), {QString()}, {}, 7}, // empty text is null
    };
    for (const Case &c : cases) {
        q->setCurrentRow(1);
        const bool found = q->locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.expectedId != 0) << c.fields.toStdString();
        EXPECT_EQ(q->fieldByName(QStringLiteral("ID"))->asInteger(), c.expectedId ? c.expectedId : 2)
            << c.fields.toStdString();
    }
    q->setCurrentRow(1);
    EXPECT_EQ(q->lookup(QStringLiteral("ID"), {5}, QStringLiteral("NM")).toString(), QStringLiteral("Obra 5"));
    EXPECT_EQ(q->currentRow(), 1); // a lookup does not move
}

TEST_F(DataSetTest, DeclaredFieldsKeepTheirSettingsOverReopens)
{
    addWorks(1);
    auto q = query(QStringLiteral("SELECT ID, NM FROM WORK"));
    Field *nm = q->addField(QStringLiteral("NM"));
    nm->setDisplayLabel(QStringLiteral("Nome da Obra"));
    nm->setRequired(true);
    q->open();
    EXPECT_EQ(q->fieldByName(QStringLiteral("NM")), nm);
    EXPECT_EQ(nm->dataType(), FieldType::String);
    q->close();
    q->open();
    EXPECT_EQ(q->fieldByName(QStringLiteral("NM"))->displayLabel(), QStringLiteral("Nome da Obra"));

    // A declared field the statement lacks: open fails and the query stays closed.
    q->setSql(QStringLiteral("SELECT ID FROM WORK"));
    EXPECT_THROW(q->open(), DataSetError);
    EXPECT_FALSE(q->isActive());
}

TEST_F(DataSetTest, EventsRunInTheirOrder)
{
    addWorks(1);
    auto q = query(QStringLiteral("SELECT ID, NM FROM WORK ORDER BY ID"));
    q->setLive(true);
    std::vector<std::string> log;
    auto hook = [&](const char *name) { return [&log, name](DataSet &) { log.emplace_back(name); }; };
    q->beforeOpen = hook("beforeOpen");
    q->afterOpen = hook("afterOpen");
    q->beforeInsert = hook("beforeInsert");
    q->onNewRecord = [&](DataSet &ds) {
        log.emplace_back("onNewRecord");
        ds.fieldByName(QStringLiteral("NM"))->setValue(QStringLiteral("padrão"));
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
    EXPECT_EQ(q->fieldByName(QStringLiteral("NM"))->asString(), QStringLiteral("padrão"));
    EXPECT_FALSE(q->isModified()); // defaults of a new row are not a change
    q->post();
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
    auto q = query(QStringLiteral("SELECT ID, NM FROM WORK ORDER BY ID"));
    q->setLive(true);
    q->beforeInsert = [](DataSet &) { abortSilently(); };
    q->beforeEdit = [](DataSet &) { abortSilently(); };
    q->beforeDelete = [](DataSet &) { abortSilently(); };
    q->beforePost = [](DataSet &) { abortSilently(); };
    q->open();
    EXPECT_THROW(q->append(), Abort);
    EXPECT_THROW(q->insert(), Abort);
    EXPECT_THROW(q->edit(), Abort);
    EXPECT_THROW(q->deleteRecord(), Abort);
    EXPECT_EQ(q->state(), DataSetState::Browse);
    EXPECT_EQ(q->recordCount(), 2);
    q->beforeEdit = nullptr;
    q->edit();
    q->fieldByName(QStringLiteral("NM"))->setValue(QStringLiteral("mudou"));
    EXPECT_THROW(q->post(), Abort);
    EXPECT_EQ(q->state(), DataSetState::Edit); // the edit is kept for the user
    q->cancel();
    EXPECT_EQ(count(QStringLiteral("WHERE NM = 'mudou'")), 0);
}

TEST_F(DataSetTest, ARequiredFieldLeftEmptyKeepsTheRowInEdit)
{
    auto q = query(QStringLiteral("SELECT ID, NM, AREA FROM WORK"));
    q->setLive(true);
    q->addField(QStringLiteral("AREA"))->setRequired(true);
    q->open();
    q->append();
    q->fieldByName(QStringLiteral("NM"))->setValue(QStringLiteral("sem área"));
    try {
        q->post();
        FAIL() << "posted without the required field";
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("O campo AREA deve ser informado."));
    }
    EXPECT_EQ(q->state(), DataSetState::Insert);
    q->fieldByName(QStringLiteral("AREA"))->setValue(12.5);
    q->post();
    EXPECT_EQ(count(), 1);
}

TEST_F(DataSetTest, EditsOutsideEditModeAndOnReadOnlyDataAreRefused)
{
    addWorks(1);
    auto q = query(QStringLiteral("SELECT ID, NM FROM WORK"));
    q->open();
    EXPECT_THROW(q->fieldByName(QStringLiteral("NM"))->setValue(QStringLiteral("x")), DataSetError);
    EXPECT_FALSE(q->canModify()); // neither live nor with update statements
    EXPECT_THROW(q->edit(), DataSetError);
    q->close();
    q->setLive(true);
    q->setReadOnly(true);
    q->open();
    EXPECT_FALSE(q->canModify());
    EXPECT_THROW(q->append(), DataSetError);
    q->setReadOnly(false);
    EXPECT_TRUE(q->canModify());
    q->fieldByName(QStringLiteral("ID"))->setReadOnly(true);
    q->edit();
    EXPECT_THROW(q->fieldByName(QStringLiteral("ID"))->setValue(9), DataSetError);
}

TEST_F(DataSetTest, LiveQueryWritesAtOnceAndTakesTheKeyTheTableAssigns)
{
    addWorks(2);
    auto q = query(QStringLiteral("SELECT ID, NM, AREA, DT, TX FROM WORK ORDER BY ID"));
    q->setLive(true);
    q->open();
    EXPECT_EQ(q->updateTable(), QStringLiteral("WORK"));
    EXPECT_TRUE(q->fieldByName(QStringLiteral("ID"))->isKey());
    EXPECT_TRUE(q->canModify());

    q->append();
    q->fieldByName(QStringLiteral("NM"))->setValue(QStringLiteral("Escola"));
    q->fieldByName(QStringLiteral("TX"))->setValue(QStringLiteral("memória descritiva"));
    q->post();
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID"))->asInteger(), 3); // from the trigger, through RETURNING
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TX FROM WORK WHERE ID = 3")).toString(),
              QStringLiteral("memória descritiva"));

    // Only changed columns are written: a change another user made to AREA survives.
    q->first();
    exec(QStringLiteral("UPDATE WORK SET AREA = 99 WHERE ID = 1"));
    q->edit();
    q->fieldByName(QStringLiteral("NM"))->setValue(QStringLiteral("Obra um"));
    q->post();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT NM FROM WORK WHERE ID = 1")).toString(), QStringLiteral("Obra um"));
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT AREA FROM WORK WHERE ID = 1")).toDouble(), 99.0);

    q->deleteRecord();
    EXPECT_EQ(count(QStringLiteral("WHERE ID = 1")), 0);
    EXPECT_EQ(q->recordCount(), 2);
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID"))->asInteger(), 2);
}

TEST_F(DataSetTest, LiveChangeOfARowRemovedMeanwhileIsAnUpdateConflict)
{
    addWorks(2);
    auto q = query(QStringLiteral("SELECT ID, NM FROM WORK ORDER BY ID"));
    q->setLive(true);
    q->open();
    exec(QStringLiteral("DELETE FROM WORK WHERE ID = 1"));
    q->edit();
    q->fieldByName(QStringLiteral("NM"))->setValue(QStringLiteral("perdida"));
    try {
        q->post();
        FAIL() << "wrote a row that is gone";
    } catch (const FbError &e) {
        EXPECT_TRUE(e.hasCode(gds::UpdateConflict));
    }
    EXPECT_EQ(q->state(), DataSetState::Edit);
    q->cancel();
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
    exec(QStringLiteral("CREATE TABLE NOKEY (CODE INTEGER, NM VARCHAR(10))"));
    exec(QStringLiteral("INSERT INTO NOKEY VALUES (1, 'a')"));
    auto q = query(QStringLiteral("SELECT CODE, NM FROM NOKEY"));
    q->setLive(true);
    q->open();
    EXPECT_FALSE(q->canModify());
    q->close();
    q->setKeyFields(QStringLiteral("CODE"));
    q->open();
    ASSERT_TRUE(q->canModify());
    q->edit();
    q->fieldByName(QStringLiteral("NM"))->setValue(QStringLiteral("b"));
    q->post();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT NM FROM NOKEY")).toString(), QStringLiteral("b"));
}

namespace {

std::unique_ptr<UpdateSql> workUpdates()
{
    auto u = std::make_unique<UpdateSql>();
    u->setInsertSql(QStringLiteral("INSERT INTO WORK (OWNER_ID, NM, AREA) VALUES (:OWNER_ID, :NM, :AREA) RETURNING ID"));
    u->setSql(UpdateKind::Modify, QStringList{QStringLiteral("UPDATE WORK SET NM = :NM, AREA = :AREA"), QStringLiteral("WHERE"),
                                QStringLiteral("  ID = :OLD_ID")});
    u->setDeleteSql(QStringLiteral("DELETE FROM WORK WHERE ID = :OLD_ID"));
    return u;
}

} // namespace

TEST_F(DataSetTest, CachedUpdatesStayPendingUntilAppliedAndCommitted)
{
    addWorks(3);
    auto u = workUpdates();
    auto q = query(QStringLiteral("SELECT ID, OWNER_ID, NM, AREA FROM WORK ORDER BY ID"));
    q->setCachedUpdates(true);
    q->setUpdateObject(u.get());
    q->open();
    Field *id = q->fieldByName(QStringLiteral("ID"));
    Field *nm = q->fieldByName(QStringLiteral("NM"));

    q->edit(); // row 1
    nm->setValue(QStringLiteral("primeira"));
    q->post();
    EXPECT_EQ(nm->oldValue().toString(), QStringLiteral("Obra 1"));
    EXPECT_EQ(q->updateStatus(), UpdateStatus::Modified);
    q->next(); // row 2
    q->deleteRecord();
    q->append();
    nm->setValue(QStringLiteral("nova"));
    q->fieldByName(QStringLiteral("OWNER_ID"))->setValue(QStringLiteral("111"));
    q->post();
    EXPECT_TRUE(id->isNull());
    EXPECT_TRUE(q->updatesPending());
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT NM FROM WORK WHERE ID = 1")).toString(), QStringLiteral("Obra 1"));

    q->applyCachedUpdates();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT NM FROM WORK WHERE ID = 1")).toString(), QStringLiteral("primeira"));
    EXPECT_EQ(count(QStringLiteral("WHERE ID = 2")), 0);
    EXPECT_EQ(count(QStringLiteral("WHERE NM = 'nova'")), 1);
    EXPECT_TRUE(q->updatesPending()); // until committed

    q->commitUpdates();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(id->asInteger(), 4); // the key the table gave, through RETURNING
    EXPECT_EQ(q->updateStatus(), UpdateStatus::Unmodified);
    q->first();
    EXPECT_EQ(nm->oldValue().toString(), QStringLiteral("primeira"));
    EXPECT_EQ(q->recordCount(), 3);
}

TEST_F(DataSetTest, CancelUpdatesBringsEveryRowBack)
{
    addWorks(3);
    auto u = workUpdates();
    auto q = query(QStringLiteral("SELECT ID, OWNER_ID, NM, AREA FROM WORK ORDER BY ID"));
    q->setCachedUpdates(true);
    q->setUpdateObject(u.get());
    q->open();
    Field *nm = q->fieldByName(QStringLiteral("NM"));
    q->edit();
    nm->setValue(QStringLiteral("mudada"));
    q->post();
    q->edit();
    nm->setValue(QStringLiteral("mudada de novo"));
    q->post();
    q->next();
    q->deleteRecord();
    q->append();
    nm->setValue(QStringLiteral("nova"));
    q->post();
    q->cancelUpdates();
    EXPECT_FALSE(q->updatesPending());
    ASSERT_EQ(q->recordCount(), 3);
    QStringList names;
    for (int r = 0; r < 3; ++r)
        names << q->valueAt(r, nm).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Obra 1"), QStringLiteral("Obra 2"), QStringLiteral("Obra 3")}));
    q->applyCachedUpdates();
    EXPECT_EQ(count(QStringLiteral("WHERE NM LIKE 'Obra %'")), 3);
}

TEST_F(DataSetTest, UpdateErrorHookDecidesWhatHappensToTheApply)
{
    struct Case
    {
        UpdateAction action;
        bool throwsError;
        bool throwsAbort;
        int rowsWritten;      // of the two good rows
        bool failingPending;  // the failing row still pending after commit
    } cases[] = {
        {UpdateAction::Fail, true, false, 0, true},
        {UpdateAction::Abort, false, true, 0, true},
        {UpdateAction::Skip, false, false, 2, true},
        {UpdateAction::Applied, false, false, 2, false},
    };
    for (const Case &c : cases) {
        exec(QStringLiteral("DELETE FROM WORK"));
        exec(QStringLiteral("INSERT INTO WORK (ID, NM) VALUES (100, 'existente')"));
        auto u = std::make_unique<UpdateSql>();
        u->setInsertSql(QStringLiteral("INSERT INTO WORK (ID, NM) VALUES (:ID, :NM)"));
        auto q = query(QStringLiteral("SELECT ID, NM FROM WORK WHERE ID > 100"));
        q->setCachedUpdates(true);
        q->setUpdateObject(u.get());
        int calls = 0;
        QString failingName;
        q->onUpdateError = [&](DataSet &ds, const std::exception &e, UpdateKind kind, UpdateAction &action) {
            ++calls;
            EXPECT_EQ(kind, UpdateKind::Insert);
            EXPECT_TRUE(dynamic_cast<const FbError *>(&e));
            failingName = ds.fieldByName(QStringLiteral("NM"))->asString(); // positioned on the row
            action = c.action;
        };
        q->open();
        const std::pair<int, const char *> rows[] = {{101, "boa 1"}, {100, "repetida"}, {102, "boa 2"}};
        for (const auto &[key, name] : rows) {
            q->append();
            q->fieldByName(QStringLiteral("ID"))->setValue(key);
            q->fieldByName(QStringLiteral("NM"))->setValue(QString::fromUtf8(name));
            q->post();
        }
        bool gotError = false, gotAbort = false;
        try {
            q->applyCachedUpdates();
            q->commitUpdates();
        } catch (const Abort &) {
            gotAbort = true;
        } catch (const FbError &e) {
            gotError = e.hasCode(gds::UniqueKeyViolation) || e.hasCode(gds::NoDuplicates);
        }
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(failingName, QStringLiteral("repetida"));
        EXPECT_EQ(gotError, c.throwsError);
        EXPECT_EQ(gotAbort, c.throwsAbort);
        // Query::applyCachedUpdates runs in one transaction: an error undoes the good rows too.
        EXPECT_EQ(count(QStringLiteral("WHERE ID > 100")), c.rowsWritten);
        EXPECT_EQ(q->updatesPending(), c.throwsError || c.throwsAbort || c.failingPending);
    }
}

TEST_F(DataSetTest, DetailFollowsItsMaster)
{
    addOwners();
    addWorks(5);
    auto owners = query(QStringLiteral("SELECT ID, NM FROM OWNER ORDER BY ID"));
    DataSource ownerSource;
    ownerSource.setDataSet(owners.get());
    auto works = query(QStringLiteral("SELECT ID, OWNER_ID, NM FROM WORK WHERE OWNER_ID = :ID ORDER BY ID"));
    works->setMasterSource(&ownerSource);
    owners->open();
    works->open();
    EXPECT_EQ(works->recordCount(), 3); // owner 111: works 1, 3, 5
    EXPECT_EQ(owners->detailDataSets(), std::vector<DataSet *>{works.get()});
    owners->next();
    EXPECT_EQ(works->recordCount(), 2);
    EXPECT_EQ(works->fieldByName(QStringLiteral("OWNER_ID"))->asString(), QStringLiteral("222"));
    owners->next();
    EXPECT_EQ(works->recordCount(), 0);

    // A parameter the program sets is kept over master moves.
    works->close();
    works->paramByName(QStringLiteral("ID")).setValue(QStringLiteral("111"));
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
    auto works = query(QStringLiteral("SELECT ID, OWNER_ID, NM FROM WORK ORDER BY ID"));
    DataSource workSource;
    workSource.setDataSet(works.get());
    auto owner = query(QStringLiteral("SELECT ID AS OWNER_ID, NM FROM OWNER WHERE ID = :OWNER_ID"));
    owner->setMasterSource(&workSource);
    works->open();
    owner->open();
    EXPECT_EQ(owner->fieldByName(QStringLiteral("NM"))->asString(), QStringLiteral("Ana"));
    std::vector<Field *> masterFields, detailFields;
    owner->detailLinkFields(masterFields, detailFields);
    ASSERT_EQ(detailFields.size(), 1u);
    EXPECT_EQ(masterFields[0], works->fieldByName(QStringLiteral("OWNER_ID")));
    EXPECT_EQ(detailFields[0], owner->fieldByName(QStringLiteral("OWNER_ID")));
    works->next();
    EXPECT_EQ(owner->fieldByName(QStringLiteral("NM"))->asString(), QStringLiteral("Bruno"));
    // Master inserting: the detail shows nothing for the blank row.
    works->setLive(true);
    works->close();
    works->open();
    owner->open();
    works->append();
    EXPECT_TRUE(owner->isEmpty());
}

TEST_F(DataSetTest, DataSourceTellsControlsWhatHappens)
{
    addWorks(3);
    auto q = query(QStringLiteral("SELECT ID, NM FROM WORK ORDER BY ID"));
    q->setLive(true);
    DataSource src;
    src.setDataSet(q.get());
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
    EXPECT_TRUE(src.edit());
    q->fieldByName(QStringLiteral("NM"))->setValue(QStringLiteral("x"));
    q->post();
    q->close();
    const std::vector<std::string> expected{"active", "row 1", "state Edit", "data NM", "update",
                                            "state Browse", "data row", "inactive"};
    EXPECT_EQ(log, expected);

    // Detached controls hear one reset when attached again.
    q->open();
    log.clear();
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
    q.reset();
    EXPECT_EQ(src.dataSet(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"inactive", "reset"}));
}

TEST_F(DataSetTest, SearchKeyMovesToTheRowOfTheKey)
{
    addWorks(4);
    auto q = query(QStringLiteral("SELECT ID, NM FROM WORK ORDER BY ID"));
    q->setLive(true);
    q->open();
    q->setKey();
    EXPECT_EQ(q->state(), DataSetState::SetKey);
    q->fieldByName(QStringLiteral("ID"))->setValue(3);
    EXPECT_TRUE(q->gotoKey());
    EXPECT_EQ(q->state(), DataSetState::Browse);
    EXPECT_EQ(q->fieldByName(QStringLiteral("NM"))->asString(), QStringLiteral("Obra 3"));
    q->setKey();
    q->fieldByName(QStringLiteral("ID"))->setValue(30);
    EXPECT_FALSE(q->gotoKey());
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID"))->asInteger(), 3);
}

TEST_F(DataSetTest, TextValuesFitTheirColumn)
{
    auto q = query(QStringLiteral("SELECT ID, NM FROM WORK"));
    q->setLive(true);
    q->open();
    q->append();
    Field *nm = q->fieldByName(QStringLiteral("NM"));
    nm->setValue(QString(40, u'x'));
    EXPECT_EQ(nm->asString().size(), 30);
    nm->setValue(QString());
    EXPECT_TRUE(nm->isNull()); // empty text is stored as null
    q->post();
    EXPECT_TRUE(isNull(db.scalar(QStringLiteral("SELECT NM FROM WORK"))));
}

TEST_F(DataSetTest, StoredProcedureGivesItsOutputs)
{
    exec(QStringLiteral("CREATE PROCEDURE NEXT_WORK_KEY (STEP INTEGER) RETURNS (RESULT INTEGER) AS "
                        "BEGIN RESULT = GEN_ID(GEN_WORK, :STEP); END"));
    StoredProc proc;
    proc.setDatabase(db);
    proc.setStoredProcName(QStringLiteral("Next_Work_Key"));
    ASSERT_EQ(proc.paramCount(), 2);
    EXPECT_EQ(proc.params()[0].paramType(), ParamType::Input);
    EXPECT_EQ(proc.params()[1].paramType(), ParamType::Output);
    proc.paramByName(QStringLiteral("STEP")).setValue(5);
    proc.execProc();
    EXPECT_EQ(proc.paramByName(QStringLiteral("Result")).asString(), QStringLiteral("5"));
    proc.execProc();
    EXPECT_EQ(proc.paramByName(QStringLiteral("RESULT")).asInteger(), 10);

    StoredProc missing;
    missing.setDatabase(db);
    missing.setStoredProcName(QStringLiteral("NAO_EXISTE"));
    EXPECT_THROW(missing.execProc(), DataSetError);
}

TEST_F(DataSetTest, ExecSqlRunsAStatementWithParameters)
{
    addWorks(4);
    auto q = query(QStringLiteral("UPDATE WORK SET NM = :NM WHERE ID > :ID"));
    q->paramByName(QStringLiteral("NM")).setValue(QStringLiteral("trocada"));
    q->paramByName(QStringLiteral("ID")).setValue(2);
    EXPECT_EQ(q->execSql(), 2);
    EXPECT_EQ(count(QStringLiteral("WHERE NM = 'trocada'")), 2);
    EXPECT_THROW(q->open(), DbUsageError);
}

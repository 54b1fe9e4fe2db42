/*
 * Runs queries against a real database to settle who may modify them, how a detail follows its
 * master, when changes are written, kept or dropped, and how new keys are obtained. The tests
 * build queries with the fixture's helpers, link them through data sources, change fields, and
 * then read the tables directly to compare. A post or delete first changes the query's cached
 * rows, and applying them writes to the tables in a transaction. When the database refuses a
 * write, one message is recorded and a silent Abort leaves the call. Tests that need several
 * changes waiting at once switch qtoAutoApplyUpdates off first.
 */
#include "test_query_fixture.h"

#include "kvx/KvxDataSource.h"
#include "kvx/KvxError.h"
#include "kvx/KvxStoredProc.h"
#include "kvx/MessageRecorder.h"

#include "vireo/db/Abort.h"
#include "vireo/db/DataSetError.h"
#include "vireo/db/Session.h"
#include "vireo/db/WorkScope.h"

#include <string>

using namespace Qt::StringLiterals;

using namespace kvx;
using namespace vireo::db;

TEST_F(KvxQueryTest, NewQueryDefaults)
{
    KvxQuery q;
    EXPECT_EQ(q.KVXAccessLevel(), qtalQueryOnly);
    EXPECT_EQ(q.KVXOptions(), qtoAutoApplyUpdates | qtoAutoDatabaseName | qtoAutoCloseDetails);
    // Differs from the declared default, so a form writes it down; the declared value itself
    // is never written (and comes back as the creation value).
    EXPECT_TRUE(q.KVXOptionsStored());
    // Taking qtoAutoApplyUpdates away from the three creation flags leaves the declared default,
    // so there is nothing to store.
    q.SetKVXOptions(qtoAutoDatabaseName | qtoAutoCloseDetails);
    EXPECT_FALSE(q.KVXOptionsStored());
    EXPECT_TRUE(q.AutoKeyFieldName().isEmpty());
    EXPECT_EQ(q.AutoKeyStoredProc(), nullptr);
    EXPECT_TRUE(q.CustomWhereClause().isEmpty());
    EXPECT_TRUE(q.NoQBEFieldNames().isEmpty());
    EXPECT_FALSE(q.QBEMode());
    KvxStoredProc proc;
    EXPECT_EQ(proc.KVXOptions(), KvxQueryOptions(qtoAutoDatabaseName));
}

TEST_F(KvxQueryTest, AQueryMadeInCodeIsQueryOnlyUntilGivenFullAccess)
{
    addWork(u"11111111111"_s, u"Escola"_s);
    KvxQuery *q = works();
    // works() hands the query out with full access, so it is put back here to the level a new
    // query has.
    q->SetKVXAccessLevel(qtalQueryOnly);
    q->open();
    EXPECT_FALSE(q->canModify());
    // Refused silently: the silent abort, no message, nothing changed.
    MessageRecorder rec;
    EXPECT_THROW(q->append(), Abort);
    EXPECT_THROW(q->insert(), Abort);
    EXPECT_THROW(q->edit(), Abort);
    EXPECT_THROW(q->deleteRecord(), Abort);
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(q->state(), DataSetState::Browse);
    EXPECT_EQ(q->recordCount(), 1);
    // Read from the table itself, since recordCount speaks only for the rows the query holds.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM OBRA"_s), 1);

    // In QBE mode the example row comes in anyway, and the query can be searched.
    q->SetQBE();
    EXPECT_EQ(q->state(), DataSetState::Insert);
    EXPECT_FALSE(q->canModify());
    // A text example is matched in upper case from the start of the value, so "esc" finds
    // "Escola".
    q->fieldByName(u"NM_OBRA"_s)->setText(u"esc"_s);
    q->ExecQBE();
    EXPECT_EQ(q->recordCount(), 1);

    q->SetKVXAccessLevel(qtalFullAccess);
    EXPECT_TRUE(q->canModify());
    q->edit();
    q->fieldByName(u"NM_OBRA"_s)->setValue(u"Escola Nova"_s);
    q->post();
    EXPECT_EQ(text(u"SELECT NM_OBRA FROM OBRA"_s), u"Escola Nova"_s);
}

TEST_F(KvxQueryTest, AccessLevelPassesToKvxQueryDetailsRecursively)
{
    KvxQuery *master = owners();
    KvxDataSource masterSource;
    masterSource.setDataSet(master);
    KvxQuery *detail = works(u"WHERE ID_RESPONSAVEL = :ID_RESPONSAVEL"_s);
    detail->setMasterSource(&masterSource);
    KvxDataSource detailSource;
    detailSource.setDataSet(detail);
    KvxQuery *grandDetail = query(u"SELECT * FROM HABITESE WHERE ID_OBRA = :ID_OBRA"_s);
    grandDetail->setMasterSource(&detailSource);
    // A detail that is not a KvxQuery: passing the level down has to step over it. It still counts
    // as a detail data set, which makes two with the works; the certificates hang from the works,
    // not from the master.
    Query plain;
    plain.setMasterSource(&masterSource);

    // The helpers gave master and detail full access, so both change here, while the query made by
    // query() has been query-only since its creation.
    master->SetKVXAccessLevel(qtalQueryOnly);
    EXPECT_EQ(detail->KVXAccessLevel(), qtalQueryOnly);
    EXPECT_EQ(grandDetail->KVXAccessLevel(), qtalQueryOnly); // was already: left as it is
    master->SetKVXAccessLevel(qtalFullAccess);
    EXPECT_EQ(detail->KVXAccessLevel(), qtalFullAccess);
    EXPECT_EQ(grandDetail->KVXAccessLevel(), qtalFullAccess);
    EXPECT_EQ(master->detailDataSets().size(), 2u);
}

TEST_F(KvxQueryTest, ADetailCannotBeModifiedWhileItsMasterInsertsOrIsInQbe)
{
    addWork(u"11111111111"_s, u"Escola"_s);
    KvxQuery *master = owners();
    master->SetKVXOptions(master->KVXOptions() & ~qtoAutoCloseDetails);
    KvxDataSource masterSource;
    masterSource.setDataSet(master);
    KvxQuery *detail = works(u"WHERE ID_RESPONSAVEL = :ID_RESPONSAVEL"_s);
    detail->setMasterSource(&masterSource);
    KvxDataSource detailSource;
    detailSource.setDataSet(detail);
    KvxQuery *grandDetail = query(u"SELECT ID_OBRA, ID_HABITESE FROM HABITESE WHERE ID_OBRA = :ID_OBRA"_s);
    // The update object carries no statements, because this test only asks whether the query may
    // be modified and posts nothing.
    grandDetail->setUpdateObject(new KvxUpdateSQL(&owner));
    grandDetail->SetKVXAccessLevel(qtalFullAccess);
    grandDetail->setMasterSource(&detailSource);
    master->open();
    detail->open();
    grandDetail->open();
    EXPECT_TRUE(detail->canModify());
    EXPECT_TRUE(grandDetail->canModify());

    master->append();
    EXPECT_FALSE(detail->canModify());
    EXPECT_FALSE(grandDetail->canModify()); // the chain is walked up
    master->cancel();
    EXPECT_TRUE(detail->canModify());

    master->SetQBE();
    // Makes sure both details are open, so that a refusal comes from the master's mode and not
    // from a closed data set.
    detail->open();
    grandDetail->open();
    EXPECT_FALSE(detail->canModify());
    master->cancel(); // the example row goes, QBE mode stays until ExecQBE
    EXPECT_FALSE(detail->canModify());
    EXPECT_FALSE(grandDetail->canModify());
    master->ExecQBE();
    EXPECT_TRUE(detail->canModify());
}

TEST_F(KvxQueryTest, AfterInsertCopiesTheMasterLinkFields)
{
    addWork(u"22222222000100"_s, u"Galpão"_s);
    KvxQuery *master = owners();
    KvxDataSource masterSource;
    masterSource.setDataSet(master);
    KvxQuery *detail = works(u"WHERE ID_RESPONSAVEL = :ID_RESPONSAVEL"_s);
    detail->setMasterSource(&masterSource);
    master->open();
    // Owners are sorted by key, so the last one is 22222222000100, who has the work added above.
    // The detail is opened after the move and takes that key as its parameter.
    master->last();
    detail->open();
    EXPECT_EQ(detail->recordCount(), 1);
    detail->append();
    EXPECT_EQ(detail->fieldByName(u"ID_RESPONSAVEL"_s)->asString(), u"22222222000100"_s);

    // Integer links go through their text as well.
    KvxDataSource workSource;
    workSource.setDataSet(detail);
    KvxQuery *certificates = query(u"SELECT SEQUENCIAL_HABITESE, ID_HABITESE, ID_OBRA FROM HABITESE "
                                    "WHERE ID_OBRA = :ID_OBRA"_s);
    certificates->setUpdateObject(new KvxUpdateSQL(&owner));
    certificates->SetKVXAccessLevel(qtalFullAccess);
    certificates->setMasterSource(&workSource);
    // Drops the new row so that the detail stands on the stored work again, whose key is 1. A
    // master still inserting would also make the certificates refuse the append below.
    detail->cancel();
    certificates->open();
    certificates->append();
    EXPECT_EQ(certificates->fieldByName(u"ID_OBRA"_s)->value(), Value(1));
}

TEST_F(KvxQueryTest, ChangesAreAppliedAfterEachPostAndDeleteAndDiscardedOnCancel)
{
    // The table's trigger numbers these two works 1 and 2, so the row appended below gets 3.
    addWork(u"11111111111"_s, u"Escola"_s);
    addWork(u"11111111111"_s, u"Creche"_s);
    KvxQuery *q = works();
    q->open();
    q->append();
    q->fieldByName(u"NM_OBRA"_s)->setValue(u"Posto"_s);
    // With automatic apply on, this one call writes the row, commits it and clears its pending
    // mark, leaving no transaction open.
    q->post();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(q->fieldByName(u"ID_OBRA"_s)->asInteger(), 3); // from RETURNING
    EXPECT_EQ(text(u"SELECT NM_OBRA FROM OBRA WHERE ID_OBRA = 3"_s), u"Posto"_s);
    EXPECT_FALSE(db.inWork());

    // Sorted by key, the first row is work 1. Once it is deleted the query stands on work 2,
    // "Creche", which the edits below change.
    q->first();
    q->deleteRecord();
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM OBRA WHERE ID_OBRA = 1"_s), 0);

    // A change left pending (the option off for a moment) goes on cancel.
    q->SetKVXOptions(q->KVXOptions() & ~qtoAutoApplyUpdates);
    q->edit();
    q->fieldByName(u"NM_OBRA"_s)->setValue(u"pendente"_s);
    q->post();
    EXPECT_TRUE(q->updatesPending());
    // With the option on again, cancel drops more than the edit just opened: the change posted
    // earlier and still waiting goes too, and the stored name comes back.
    q->SetKVXOptions(q->KVXOptions() | qtoAutoApplyUpdates);
    q->edit();
    q->cancel();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(q->fieldByName(u"NM_OBRA"_s)->asString(), u"Creche"_s);
    EXPECT_EQ(text(u"SELECT NM_OBRA FROM OBRA WHERE ID_OBRA = 2"_s), u"Creche"_s);
}

// A refused delete left pending would hide a row still in the table and be tried again by the
// next write; a change typed earlier and still waiting is not undone to take it back.
TEST_F(KvxQueryTest, ADeleteTheDatabaseRefusesBringsTheRowBackUnlessChangesWereWaiting)
{
    addWork(u"11111111111"_s, u"Escola"_s);
    addWork(u"11111111111"_s, u"Creche"_s);
    exec(u"CREATE EXCEPTION E_FICA 'A escola fica'"_s);
    // The trigger refuses only the row named Escola, so the same query can show one delete that
    // fails and one that works.
    exec(u"CREATE TRIGGER OBRA_BD FOR OBRA BEFORE DELETE AS "
         u"BEGIN IF (OLD.NM_OBRA = 'Escola') THEN EXCEPTION E_FICA; END"_s);
    KvxQuery *q = works();
    q->open();
    MessageRecorder rec;
    ASSERT_TRUE(q->locate(u"NM_OBRA"_s, u"Escola"_s));
    EXPECT_THROW(q->deleteRecord(), Abort);
    ASSERT_EQ(rec.messages().size(), 1) << rec.summary().toStdString();
    EXPECT_EQ(rec.messages().at(0).kind, MessageKind::Error);
    // Nothing else was waiting, so the refused delete is taken out of the cache: both rows are
    // back in the query and the transaction has ended.
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(q->recordCount(), 2);
    EXPECT_TRUE(q->locate(u"NM_OBRA"_s, u"Escola"_s));
    EXPECT_FALSE(db.inWork());
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM OBRA"_s), 2);

    // Another row deletes, and the refused one is not tried again with it.
    ASSERT_TRUE(q->locate(u"NM_OBRA"_s, u"Creche"_s));
    q->deleteRecord();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM OBRA"_s), 1);
    // Still the single message from before; a second one would mean the refused delete had been
    // sent again along with this one.
    EXPECT_EQ(rec.messages().size(), 1) << rec.summary().toStdString();

    // An edit waiting from before stays waiting, and so does the refused delete.
    q->SetKVXOptions(q->KVXOptions() & ~qtoAutoApplyUpdates);
    q->append();
    q->fieldByName(u"NM_OBRA"_s)->setValue(u"Posto"_s);
    q->post();
    q->SetKVXOptions(q->KVXOptions() | qtoAutoApplyUpdates);
    ASSERT_TRUE(q->locate(u"NM_OBRA"_s, u"Escola"_s));
    EXPECT_THROW(q->deleteRecord(), Abort);
    EXPECT_TRUE(q->updatesPending());
    EXPECT_TRUE(q->locate(u"NM_OBRA"_s, u"Posto"_s));
    // Escola alone is in the table: Creche was deleted above, and Posto, though the query finds
    // it, has not been committed.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM OBRA"_s), 1);
}

TEST_F(KvxQueryTest, ADuplicateKeyOnApplyIsShownTranslatedAndStaysPending)
{
    addWork(u"11111111111"_s, u"Escola"_s);
    KvxQuery *q = works();
    q->open();
    MessageRecorder rec;
    q->append();
    // Key 1 belongs to Escola. Since the key is given, the trigger does not number the row and the
    // insert runs into the primary key.
    q->fieldByName(u"ID_OBRA"_s)->setValue(1);
    q->fieldByName(u"NM_OBRA"_s)->setValue(u"repetida"_s);
    EXPECT_THROW(q->post(), Abort);
    ASSERT_EQ(rec.messages().size(), 1) << rec.summary().toStdString();
    EXPECT_EQ(rec.messages().at(0).kind, MessageKind::Error);
    EXPECT_EQ(rec.messages().at(0).text, u"Registro já Existente.\nCampo chave duplicado."_s);
    // The post itself has ended, so the query is browsing with the row in its cache; only the
    // write to the table failed and was rolled back.
    EXPECT_EQ(q->state(), DataSetState::Browse);
    EXPECT_TRUE(q->updatesPending());
    EXPECT_FALSE(db.inWork());
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM OBRA"_s), 1);

    // Fixed and posted again, it goes in.
    q->edit();
    // The waiting row is still an insert, so the corrected post sends it as a new row with key 50
    // rather than as an update of a row the table does not have.
    q->fieldByName(u"ID_OBRA"_s)->setValue(50);
    q->post();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(text(u"SELECT NM_OBRA FROM OBRA WHERE ID_OBRA = 50"_s), u"repetida"_s);
}

TEST_F(KvxQueryTest, ApplyIsRolledBackWhenADetailFailsAndEverythingStaysPending)
{
    addWork(u"11111111111"_s, u"Escola"_s);
    KvxQuery *master = owners();
    master->SetKVXOptions(master->KVXOptions() & ~qtoAutoApplyUpdates);
    KvxDataSource masterSource;
    masterSource.setDataSet(master);
    KvxQuery *detail = works(u"WHERE ID_RESPONSAVEL = :ID_RESPONSAVEL"_s);
    // Both queries hold their changes back, so the master's edit and the detail's insert are
    // waiting together when the master is applied.
    detail->SetKVXOptions(detail->KVXOptions() & ~qtoAutoApplyUpdates);
    detail->setMasterSource(&masterSource);
    master->open();
    detail->open();

    master->edit();
    master->fieldByName(u"NM_RESPONSAVEL"_s)->setValue(u"Ana Souza Lima"_s);
    master->post();
    detail->append();
    detail->fieldByName(u"ID_OBRA"_s)->setValue(1); // taken
    detail->fieldByName(u"NM_OBRA"_s)->setValue(u"Creche"_s);
    detail->post();
    ASSERT_TRUE(master->updatesPending());
    ASSERT_TRUE(detail->updatesPending());

    MessageRecorder rec;
    // One call on the master covers its detail as well. The owner's new name is written, the
    // insert with the taken key 1 fails, and a single rollback undoes the lot.
    EXPECT_THROW(master->ApplyUpdates(), Abort);
    EXPECT_FALSE(db.inWork());
    EXPECT_EQ(text(u"SELECT NM_RESPONSAVEL FROM RESPONSAVEL WHERE ID_RESPONSAVEL = '11111111111'"_s),
              u"Ana Souza"_s); // the master's write went with the rollback
    EXPECT_TRUE(master->updatesPending());
    EXPECT_TRUE(detail->updatesPending());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().at(0).text, u"Registro já Existente.\nCampo chave duplicado."_s);

    // Once the detail row is right, one apply writes both and marks both.
    detail->edit();
    detail->fieldByName(u"ID_OBRA"_s)->setValue(7);
    detail->post();
    master->ApplyUpdates();
    EXPECT_FALSE(master->updatesPending());
    EXPECT_FALSE(detail->updatesPending());
    EXPECT_EQ(text(u"SELECT NM_RESPONSAVEL FROM RESPONSAVEL WHERE ID_RESPONSAVEL = '11111111111'"_s),
              u"Ana Souza Lima"_s);
    EXPECT_EQ(text(u"SELECT NM_OBRA FROM OBRA WHERE ID_OBRA = 7"_s), u"Creche"_s);
}

// The registration saves an owner and a work together: the data sets join the caller's
// transaction, and their changes become the rows' own only when it commits.
TEST_F(KvxQueryTest, DataSetsAppliedInTheCallersTransactionAreWrittenAllOrNothing)
{
    addWork(u"11111111111"_s, u"Escola"_s); // ID_OBRA 1
    KvxQuery *people = owners();
    KvxQuery *buildings = works();
    // Without automatic apply nothing reaches the tables until save runs, so the posts below only
    // fill the caches.
    for (KvxQuery *q : {people, buildings}) {
        q->SetKVXOptions(q->KVXOptions() & ~qtoAutoApplyUpdates);
        q->open();
    }
    people->append();
    people->fieldByName(u"ID_RESPONSAVEL"_s)->setValue(u"33333333000100"_s);
    people->fieldByName(u"NM_RESPONSAVEL"_s)->setValue(u"Construtora Beta"_s);
    people->post();
    Field *id = buildings->fieldByName(u"ID_OBRA"_s);
    buildings->append(); // its key comes from the table's trigger, through RETURNING
    buildings->fieldByName(u"ID_RESPONSAVEL"_s)->setValue(u"33333333000100"_s);
    buildings->fieldByName(u"NM_OBRA"_s)->setValue(u"Posto"_s);
    buildings->post();
    // Remembers the row by its position, because its key is still null and cannot be used to find
    // it later.
    const int posto = buildings->currentRow();
    buildings->append();
    id->setValue(1); // taken
    buildings->fieldByName(u"NM_OBRA"_s)->setValue(u"Creche"_s);
    buildings->post();

    // The scope is opened before the two ApplyUpdates calls so that both write in its transaction.
    // If the second throws, the scope ends without a commit and what the first wrote is rolled
    // back. On success the commit is also what clears the pending marks, as the check just before
    // it shows.
    const auto save = [&] {
        WorkScope work(db);
        people->ApplyUpdates();
        buildings->ApplyUpdates();
        EXPECT_TRUE(people->updatesPending()); // until the transaction is committed
        work.commit();
    };
    {
        MessageRecorder rec;
        EXPECT_THROW(save(), Abort);
        EXPECT_EQ(rec.texts().join(u'|').toStdString(), "Registro já Existente.\nCampo chave duplicado.");
    }
    EXPECT_FALSE(db.inWork());
    // The owner had been written without error before the works failed, yet it must be gone too,
    // leaving just the work added at the start.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM RESPONSAVEL WHERE ID_RESPONSAVEL = '33333333000100'"_s), 0);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM OBRA"_s), 1);
    EXPECT_TRUE(people->updatesPending());
    EXPECT_TRUE(buildings->updatesPending());
    // The key that RETURNING gives inside a transaction may enter the row only on commit; after
    // this rollback it belongs to no stored row, so the field has to be null still.
    EXPECT_TRUE(buildings->valueAt(posto, id).isNull()) << "the key of the rolled-back insert was taken in";

    // The cause fixed, the same save writes every row once.
    buildings->last();
    buildings->edit();
    // The current row is Creche, the last one appended; it moves from the taken key 1 to the free
    // key 50.
    id->setValue(50);
    buildings->post();
    save();
    EXPECT_FALSE(people->updatesPending());
    EXPECT_FALSE(buildings->updatesPending());
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM RESPONSAVEL WHERE ID_RESPONSAVEL = '33333333000100'"_s), 1);
    // Escola, Posto and Creche, once each: the retry must not repeat a row that the failed save
    // had already sent.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM OBRA"_s), 3);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM OBRA WHERE NM_OBRA = 'Posto'"_s), 1);
    // Compared with the table and not with a fixed number, because a generator does not step back
    // on rollback and the failed save may have used up a value.
    EXPECT_EQ(buildings->valueAt(posto, id).toInt(), number(u"SELECT ID_OBRA FROM OBRA WHERE NM_OBRA = 'Posto'"_s));
    EXPECT_EQ(number(u"SELECT ID_OBRA FROM OBRA WHERE NM_OBRA = 'Creche'"_s), 50);
}

// A change applied in a transaction still open belongs to that transaction: it is neither
// written twice nor undone behind its back.
TEST_F(KvxQueryTest, AChangeAppliedInAnOpenTransactionWaitsForIt)
{
    KvxQuery *q = works();
    q->SetKVXOptions(q->KVXOptions() & ~qtoAutoApplyUpdates);
    q->open();
    Field *name = q->fieldByName(u"NM_OBRA"_s);
    // Stays open until the commit at the end, so both applies and both cancels below happen inside
    // this transaction.
    WorkScope work(db);
    q->append();
    name->setValue(u"Posto"_s);
    q->post();
    q->ApplyUpdates();
    q->ApplyUpdates(); // nothing new to write
    q->edit();
    name->setValue(u"Posto Central"_s);
    // The row has been written but not committed, so a further change to it is refused with
    // DataSetError, and the open edit has to be cancelled before going on.
    EXPECT_THROW(q->post(), DataSetError);
    q->cancel();
    // Leaves the applied insert alone, since only the transaction can undo it: the row still reads
    // "Posto", and the commit then clears its mark and keeps exactly one copy.
    q->cancelUpdates();
    EXPECT_EQ(name->asString(), u"Posto"_s);
    work.commit();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM OBRA WHERE NM_OBRA = 'Posto'"_s), 1);
}

TEST_F(KvxQueryTest, ClosingRunsTheUsersHandlerThenClosesTheDetails)
{
    KvxQuery *master = owners();
    KvxDataSource masterSource;
    masterSource.setDataSet(master);
    KvxQuery *detail = works(u"WHERE ID_RESPONSAVEL = :ID_RESPONSAVEL"_s);
    detail->setMasterSource(&masterSource);
    // Gets one entry each time the handler runs, telling whether the detail was open at that
    // moment. True for the first close means the details are closed after the user's handler, not
    // before.
    std::vector<bool> detailOpenInHandler;
    master->AfterClose = [&](DataSet &) { detailOpenInHandler.push_back(detail->isActive()); };
    master->open();
    detail->open();
    master->close();
    EXPECT_EQ(detailOpenInHandler, std::vector<bool>{true});
    EXPECT_FALSE(detail->isActive());

    // With the option off the second close leaves the detail open, but the handler still runs and
    // adds its second entry.
    master->SetKVXOptions(master->KVXOptions() & ~qtoAutoCloseDetails);
    master->open();
    detail->open();
    master->close();
    EXPECT_TRUE(detail->isActive());
    EXPECT_EQ(detailOpenInHandler.size(), 2u);
}

TEST_F(KvxQueryTest, LoadingBindsToTheProgramsFirstOpenDatabase)
{
    KvxQuery unbound;
    // loaded() is the step that looks for a database, and it is called by hand because no form is
    // read here.
    unbound.loaded();
    EXPECT_FALSE(unbound.database()); // no open database yet: nothing to bind to

    Session::registerDatabase(db);
    // Takes the database off the session's list even when an ASSERT returns early, so that a later
    // test cannot bind to one already gone.
    struct Unregister
    {
        Database &db;
        ~Unregister() { Session::unregisterDatabase(db); }
    } unregister{db};

    KvxQuery q;
    q.setSql(u"SELECT ID_RESPONSAVEL FROM RESPONSAVEL"_s);
    q.loaded();
    ASSERT_TRUE(q.database());
    // Equal handles show that the query shares the registered connection instead of opening
    // another to the same database.
    EXPECT_EQ(q.database()->handle(), db.handle());
    q.open();
    EXPECT_EQ(q.recordCount(), 2);

    KvxQuery manual;
    // qtoAutoDatabaseName is missing from these options, so loading leaves the query unbound
    // although a database is registered by now.
    manual.SetKVXOptions(qtoAutoApplyUpdates);
    manual.loaded();
    EXPECT_FALSE(manual.database());

    KvxStoredProc proc;
    proc.loaded();
    ASSERT_TRUE(proc.database());
    EXPECT_EQ(proc.database()->handle(), db.handle());
}

TEST_F(KvxQueryTest, KeyProcedureGivesNewKeys)
{
    // The result adds the next generator value to 1000 times the parameter, so one number shows
    // both that the parameter arrived and how often the generator has moved.
    exec(u"CREATE PROCEDURE GERA_CHAVE (PID_OBRA INTEGER) RETURNS (RESULT INTEGER) AS "
          "BEGIN RESULT = GEN_ID(SEQUENCIAL_OBRA, 1) + 1000 * :PID_OBRA; END"_s);
    KvxQuery *q = works();
    // Asking for a key before a procedure has been set is an error with its own message, not an
    // empty result.
    try {
        q->GetKeyFieldValue(*q);
        FAIL() << "no key procedure";
    } catch (const EKvxError &e) {
        EXPECT_EQ(e.message(), u"KvxQuery.AutoKeyStoredProc não definido"_s);
    }
    auto *proc = new KvxStoredProc(&owner);
    proc->setDatabase(db);
    proc->setStoredProcName(u"GERA_CHAVE"_s);
    q->SetAutoKeyStoredProc(proc);
    q->SetAutoKeyFieldName(u"ID_OBRA"_s);
    EXPECT_EQ(q->GetKeyFieldName(), u"ID_OBRA"_s);
    q->open();
    q->append();
    // The parameter is filled from the field of the same name without the leading P. With 2 in it
    // and the generator moving from 0 to 1, the key is 1 + 1000 * 2 = 2001.
    q->fieldByName(u"ID_OBRA"_s)->setValue(2); // PID_OBRA takes ID_OBRA
    EXPECT_EQ(q->GetKeyFieldValue(*q), u"2001"_s);

    // After each post the query runs the procedure itself.
    q->fieldByName(u"NM_OBRA"_s)->setValue(u"Escola"_s);
    q->post();
    // A step of 0 reads the generator without moving it. The direct call took 1 and the run after
    // the post took 2; the row was inserted with its key given, so the table's trigger took none.
    EXPECT_EQ(number(u"SELECT GEN_ID(SEQUENCIAL_OBRA, 0) FROM RDB$DATABASE"_s), 2);
}

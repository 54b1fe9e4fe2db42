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
    addWork(QStringLiteral("11111111111"), QStringLiteral("Escola"));
    KvxQuery *q = works();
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
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM OBRA")), 1);

    // In QBE mode the example row comes in anyway, and the query can be searched.
    q->SetQBE();
    EXPECT_EQ(q->state(), DataSetState::Insert);
    EXPECT_FALSE(q->canModify());
    q->fieldByName(QStringLiteral("NM_OBRA"))->setText(QStringLiteral("esc"));
    q->ExecQBE();
    EXPECT_EQ(q->recordCount(), 1);

    q->SetKVXAccessLevel(qtalFullAccess);
    EXPECT_TRUE(q->canModify());
    q->edit();
    q->fieldByName(QStringLiteral("NM_OBRA"))->setValue(QStringLiteral("Escola Nova"));
    q->post();
    EXPECT_EQ(text(QStringLiteral("SELECT NM_OBRA FROM OBRA")), QStringLiteral("Escola Nova"));
}

TEST_F(KvxQueryTest, AccessLevelPassesToKvxQueryDetailsRecursively)
{
    KvxQuery *master = owners();
    KvxDataSource masterSource;
    masterSource.setDataSet(master);
    KvxQuery *detail = works(QStringLiteral("WHERE ID_RESPONSAVEL = :ID_RESPONSAVEL"));
    detail->setMasterSource(&masterSource);
    KvxDataSource detailSource;
    detailSource.setDataSet(detail);
    KvxQuery *grandDetail = query(QStringLiteral("SELECT * FROM HABITESE WHERE ID_OBRA = :ID_OBRA"));
    grandDetail->setMasterSource(&detailSource);
    Query plain;
    plain.setMasterSource(&masterSource);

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
    addWork(QStringLiteral("11111111111"), QStringLiteral("Escola"));
    KvxQuery *master = owners();
    master->SetKVXOptions(master->KVXOptions() & ~qtoAutoCloseDetails);
    KvxDataSource masterSource;
    masterSource.setDataSet(master);
    KvxQuery *detail = works(QStringLiteral("WHERE ID_RESPONSAVEL = :ID_RESPONSAVEL"));
    detail->setMasterSource(&masterSource);
    KvxDataSource detailSource;
    detailSource.setDataSet(detail);
    KvxQuery *grandDetail = query(QStringLiteral("SELECT ID_OBRA, ID_HABITESE FROM HABITESE WHERE ID_OBRA = :ID_OBRA"));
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
    addWork(QStringLiteral("22222222000100"), QStringLiteral("Galpão"));
    KvxQuery *master = owners();
    KvxDataSource masterSource;
    masterSource.setDataSet(master);
    KvxQuery *detail = works(QStringLiteral("WHERE ID_RESPONSAVEL = :ID_RESPONSAVEL"));
    detail->setMasterSource(&masterSource);
    master->open();
    master->last();
    detail->open();
    EXPECT_EQ(detail->recordCount(), 1);
    detail->append();
    EXPECT_EQ(detail->fieldByName(QStringLiteral("ID_RESPONSAVEL"))->asString(), QStringLiteral("22222222000100"));

    // Integer links go through their text as well.
    KvxDataSource workSource;
    workSource.setDataSet(detail);
    KvxQuery *certificates = query(QStringLiteral("SELECT SEQUENCIAL_HABITESE, ID_HABITESE, ID_OBRA FROM HABITESE "
                                                  "WHERE ID_OBRA = :ID_OBRA"));
    certificates->setUpdateObject(new KvxUpdateSQL(&owner));
    certificates->SetKVXAccessLevel(qtalFullAccess);
    certificates->setMasterSource(&workSource);
    detail->cancel();
    certificates->open();
    certificates->append();
    EXPECT_EQ(certificates->fieldByName(QStringLiteral("ID_OBRA"))->value(), Value(1));
}

TEST_F(KvxQueryTest, ChangesAreAppliedAfterEachPostAndDeleteAndDiscardedOnCancel)
{
    addWork(QStringLiteral("11111111111"), QStringLiteral("Escola"));
    addWork(QStringLiteral("11111111111"), QStringLiteral("Creche"));
    KvxQuery *q = works();
    q->open();
    q->append();
    q->fieldByName(QStringLiteral("NM_OBRA"))->setValue(QStringLiteral("Posto"));
    q->post();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID_OBRA"))->asInteger(), 3); // from RETURNING
    EXPECT_EQ(text(QStringLiteral("SELECT NM_OBRA FROM OBRA WHERE ID_OBRA = 3")), QStringLiteral("Posto"));
    EXPECT_FALSE(db.inWork());

    q->first();
    q->deleteRecord();
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM OBRA WHERE ID_OBRA = 1")), 0);

    // A change left pending (the option off for a moment) goes on cancel.
    q->SetKVXOptions(q->KVXOptions() & ~qtoAutoApplyUpdates);
    q->edit();
    q->fieldByName(QStringLiteral("NM_OBRA"))->setValue(QStringLiteral("pendente"));
    q->post();
    EXPECT_TRUE(q->updatesPending());
    q->SetKVXOptions(q->KVXOptions() | qtoAutoApplyUpdates);
    q->edit();
    q->cancel();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(q->fieldByName(QStringLiteral("NM_OBRA"))->asString(), QStringLiteral("Creche"));
    EXPECT_EQ(text(QStringLiteral("SELECT NM_OBRA FROM OBRA WHERE ID_OBRA = 2")), QStringLiteral("Creche"));
}

TEST_F(KvxQueryTest, ADuplicateKeyOnApplyIsShownTranslatedAndStaysPending)
{
    addWork(QStringLiteral("11111111111"), QStringLiteral("Escola"));
    KvxQuery *q = works();
    q->open();
    MessageRecorder rec;
    q->append();
    q->fieldByName(QStringLiteral("ID_OBRA"))->setValue(1);
    q->fieldByName(QStringLiteral("NM_OBRA"))->setValue(QStringLiteral("repetida"));
    EXPECT_THROW(q->post(), Abort);
    ASSERT_EQ(rec.messages().size(), 1) << rec.summary().toStdString();
    EXPECT_EQ(rec.messages().at(0).kind, MessageKind::Error);
    EXPECT_EQ(rec.messages().at(0).text, QStringLiteral("Registro já Existente.\nCampo chave duplicado."));
    EXPECT_EQ(q->state(), DataSetState::Browse);
    EXPECT_TRUE(q->updatesPending());
    EXPECT_FALSE(db.inWork());
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM OBRA")), 1);

    // Fixed and posted again, it goes in.
    q->edit();
    q->fieldByName(QStringLiteral("ID_OBRA"))->setValue(50);
    q->post();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(text(QStringLiteral("SELECT NM_OBRA FROM OBRA WHERE ID_OBRA = 50")), QStringLiteral("repetida"));
}

TEST_F(KvxQueryTest, ApplyIsRolledBackWhenADetailFailsAndEverythingStaysPending)
{
    addWork(QStringLiteral("11111111111"), QStringLiteral("Escola"));
    KvxQuery *master = owners();
    master->SetKVXOptions(master->KVXOptions() & ~qtoAutoApplyUpdates);
    KvxDataSource masterSource;
    masterSource.setDataSet(master);
    KvxQuery *detail = works(QStringLiteral("WHERE ID_RESPONSAVEL = :ID_RESPONSAVEL"));
    detail->SetKVXOptions(detail->KVXOptions() & ~qtoAutoApplyUpdates);
    detail->setMasterSource(&masterSource);
    master->open();
    detail->open();

    master->edit();
    master->fieldByName(QStringLiteral("NM_RESPONSAVEL"))->setValue(QStringLiteral("Ana Souza Lima"));
    master->post();
    detail->append();
    detail->fieldByName(QStringLiteral("ID_OBRA"))->setValue(1); // taken
    detail->fieldByName(QStringLiteral("NM_OBRA"))->setValue(QStringLiteral("Creche"));
    detail->post();
    ASSERT_TRUE(master->updatesPending());
    ASSERT_TRUE(detail->updatesPending());

    MessageRecorder rec;
    EXPECT_THROW(master->ApplyUpdates(), Abort);
    EXPECT_FALSE(db.inWork());
    EXPECT_EQ(text(QStringLiteral("SELECT NM_RESPONSAVEL FROM RESPONSAVEL WHERE ID_RESPONSAVEL = '11111111111'")),
              QStringLiteral("Ana Souza")); // the master's write went with the rollback
    EXPECT_TRUE(master->updatesPending());
    EXPECT_TRUE(detail->updatesPending());
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().at(0).text, QStringLiteral("Registro já Existente.\nCampo chave duplicado."));

    // Once the detail row is right, one apply writes both and marks both.
    detail->edit();
    detail->fieldByName(QStringLiteral("ID_OBRA"))->setValue(7);
    detail->post();
    master->ApplyUpdates();
    EXPECT_FALSE(master->updatesPending());
    EXPECT_FALSE(detail->updatesPending());
    EXPECT_EQ(text(QStringLiteral("SELECT NM_RESPONSAVEL FROM RESPONSAVEL WHERE ID_RESPONSAVEL = '11111111111'")),
              QStringLiteral("Ana Souza Lima"));
    EXPECT_EQ(text(QStringLiteral("SELECT NM_OBRA FROM OBRA WHERE ID_OBRA = 7")), QStringLiteral("Creche"));
}

// The registration saves an owner and a work together: the data sets join the caller's
// transaction, and their changes become the rows' own only when it commits.
TEST_F(KvxQueryTest, DataSetsAppliedInTheCallersTransactionAreWrittenAllOrNothing)
{
    addWork(QStringLiteral("11111111111"), QStringLiteral("Escola")); // ID_OBRA 1
    KvxQuery *people = owners();
    KvxQuery *buildings = works();
    for (KvxQuery *q : {people, buildings}) {
        q->SetKVXOptions(q->KVXOptions() & ~qtoAutoApplyUpdates);
        q->open();
    }
    people->append();
    people->fieldByName(QStringLiteral("ID_RESPONSAVEL"))->setValue(QStringLiteral("33333333000100"));
    people->fieldByName(QStringLiteral("NM_RESPONSAVEL"))->setValue(QStringLiteral("Construtora Beta"));
    people->post();
    Field *id = buildings->fieldByName(QStringLiteral("ID_OBRA"));
    buildings->append(); // its key comes from the table's trigger, through RETURNING
    buildings->fieldByName(QStringLiteral("ID_RESPONSAVEL"))->setValue(QStringLiteral("33333333000100"));
    buildings->fieldByName(QStringLiteral("NM_OBRA"))->setValue(QStringLiteral("Posto"));
    buildings->post();
    const int posto = buildings->currentRow();
    buildings->append();
    id->setValue(1); // taken
    buildings->fieldByName(QStringLiteral("NM_OBRA"))->setValue(QStringLiteral("Creche"));
    buildings->post();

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
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM RESPONSAVEL WHERE ID_RESPONSAVEL = '33333333000100'")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM OBRA")), 1);
    EXPECT_TRUE(people->updatesPending());
    EXPECT_TRUE(buildings->updatesPending());
    EXPECT_TRUE(buildings->valueAt(posto, id).isNull()) << "the key of the rolled-back insert was taken in";

    // The cause fixed, the same save writes every row once.
    buildings->last();
    buildings->edit();
    id->setValue(50);
    buildings->post();
    save();
    EXPECT_FALSE(people->updatesPending());
    EXPECT_FALSE(buildings->updatesPending());
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM RESPONSAVEL WHERE ID_RESPONSAVEL = '33333333000100'")), 1);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM OBRA")), 3);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM OBRA WHERE NM_OBRA = 'Posto'")), 1);
    EXPECT_EQ(buildings->valueAt(posto, id).toInt(), number(QStringLiteral("SELECT ID_OBRA FROM OBRA WHERE NM_OBRA = 'Posto'")));
    EXPECT_EQ(number(QStringLiteral("SELECT ID_OBRA FROM OBRA WHERE NM_OBRA = 'Creche'")), 50);
}

// A change applied in a transaction still open belongs to that transaction: it is neither
// written twice nor undone behind its back.
TEST_F(KvxQueryTest, AChangeAppliedInAnOpenTransactionWaitsForIt)
{
    KvxQuery *q = works();
    q->SetKVXOptions(q->KVXOptions() & ~qtoAutoApplyUpdates);
    q->open();
    Field *name = q->fieldByName(QStringLiteral("NM_OBRA"));
    WorkScope work(db);
    q->append();
    name->setValue(QStringLiteral("Posto"));
    q->post();
    q->ApplyUpdates();
    q->ApplyUpdates(); // nothing new to write
    q->edit();
    name->setValue(QStringLiteral("Posto Central"));
    EXPECT_THROW(q->post(), DataSetError);
    q->cancel();
    q->cancelUpdates();
    EXPECT_EQ(name->asString(), QStringLiteral("Posto"));
    work.commit();
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM OBRA WHERE NM_OBRA = 'Posto'")), 1);
}

TEST_F(KvxQueryTest, ClosingRunsTheUsersHandlerThenClosesTheDetails)
{
    KvxQuery *master = owners();
    KvxDataSource masterSource;
    masterSource.setDataSet(master);
    KvxQuery *detail = works(QStringLiteral("WHERE ID_RESPONSAVEL = :ID_RESPONSAVEL"));
    detail->setMasterSource(&masterSource);
    std::vector<bool> detailOpenInHandler;
    master->AfterClose = [&](DataSet &) { detailOpenInHandler.push_back(detail->isActive()); };
    master->open();
    detail->open();
    master->close();
    EXPECT_EQ(detailOpenInHandler, std::vector<bool>{true});
    EXPECT_FALSE(detail->isActive());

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
    unbound.loaded();
    EXPECT_FALSE(unbound.database()); // no open database yet: nothing to bind to

    Session::registerDatabase(db);
    struct Unregister
    {
        Database &db;
        ~Unregister() { Session::unregisterDatabase(db); }
    } unregister{db};

    KvxQuery q;
    q.setSql(QStringLiteral("SELECT ID_RESPONSAVEL FROM RESPONSAVEL"));
    q.loaded();
    ASSERT_TRUE(q.database());
    EXPECT_EQ(q.database()->handle(), db.handle());
    q.open();
    EXPECT_EQ(q.recordCount(), 2);

    KvxQuery manual;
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
    exec(QStringLiteral("CREATE PROCEDURE GERA_CHAVE (PID_OBRA INTEGER) RETURNS (RESULT INTEGER) AS "
                        "BEGIN RESULT = GEN_ID(SEQUENCIAL_OBRA, 1) + 1000 * :PID_OBRA; END"));
    KvxQuery *q = works();
    try {
        q->GetKeyFieldValue(*q);
        FAIL() << "no key procedure";
    } catch (const EKvxError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("KvxQuery.AutoKeyStoredProc não definido"));
    }
    auto *proc = new KvxStoredProc(&owner);
    proc->setDatabase(db);
    proc->setStoredProcName(QStringLiteral("GERA_CHAVE"));
    q->SetAutoKeyStoredProc(proc);
    q->SetAutoKeyFieldName(QStringLiteral("ID_OBRA"));
    EXPECT_EQ(q->GetKeyFieldName(), QStringLiteral("ID_OBRA"));
    q->open();
    q->append();
    q->fieldByName(QStringLiteral("ID_OBRA"))->setValue(2); // PID_OBRA takes ID_OBRA
    EXPECT_EQ(q->GetKeyFieldValue(*q), QStringLiteral("2001"));

    // After each post the query runs the procedure itself.
    q->fieldByName(QStringLiteral("NM_OBRA"))->setValue(QStringLiteral("Escola"));
    q->post();
    EXPECT_EQ(number(QStringLiteral("SELECT GEN_ID(SEQUENCIAL_OBRA, 0) FROM RDB$DATABASE")), 2);
}

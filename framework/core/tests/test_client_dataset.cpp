/*
 * Runs client data sets through typing, posting, applying and failing against a Firebird database,
 * and checks the rows in the tables as well as those the client holds. A new row carries a
 * negative temporary key until an apply brings the real one from a stored procedure or a trigger,
 * and the rows nested under it then take over that key. With ctoAutoApplyUpdates a post on the
 * master applies at once, so tests that need several changes in one apply clear the options first.
 * Expected keys follow from where addWork or SET GENERATOR left the generator, which makes the
 * order of statements within a test significant.
 */
#include "test_client_dataset_fixture.h"

#include "kvx/MessageRecorder.h"

#include "vireo/ui/DBEdit.h"

#include "vireo/db/Abort.h"
#include "vireo/db/Transaction.h"
#include "vireo/db/WorkScope.h"

#include <QRegularExpression>
#include <QWidget>

#include <optional>

using namespace kvx;
using namespace vireo::db;

// Automatic apply is the default for a data set that stands alone. Nesting clears that flag, and
// setting it again afterwards has no effect, because nested rows are written along with their
// master. Other flags are kept: asking for apply and refresh together leaves refresh alone.
TEST_F(KvxClientDataSetTest, DefaultsAndANestedDataSetNeverAppliesByItself)
{
    KvxClientDataSet *master = works();
    EXPECT_EQ(master->KVXAccessLevel(), ctalFullAccess);
    EXPECT_EQ(master->KVXOptions(), KvxClientDataSetOptions(ctoAutoApplyUpdates));
    EXPECT_EQ(KvxDataSetProvider().KVXOptions(), KvxDataSetProviderOptions(dtoAutoGenerateKey));
    KvxClientDataSet *detail = certificates(master);
    EXPECT_TRUE(detail->IsNested());
    EXPECT_EQ(detail->KVXOptions(), KvxClientDataSetOptions());
    detail->SetKVXOptions(ctoAutoApplyUpdates | ctoAutoRefresh);
    EXPECT_EQ(detail->KVXOptions(), KvxClientDataSetOptions(ctoAutoRefresh));
}

// addWork(7) leaves the generator at 7, so the masters known to the client as -1 and -2 become 8
// and 9. Certificate keys are 1000 * work + counter, here 8001, 8002 and 9003. One computed from a
// temporary work key would stand out: 1000 * -1 + 1 = -999.
TEST_F(KvxClientDataSetTest, TwoNewMastersInOneApplyGiveTheirDetailsTheirOwnKeys)
{
    addWork(7, u"Existente"_s);
    KvxClientDataSet *master = works();
    // Without automatic apply the posts only collect in the client, so both masters and their
    // three certificates go out in a single ApplyUpdates.
    master->SetKVXOptions({});
    KvxClientDataSet *detail = certificates(master);
    master->open();
    detail->open();

    typeRow(master, u"NM_OBRA"_s, u"Escola"_s);
    EXPECT_EQ(master->fieldByName(u"ID_OBRA"_s)->asInteger(), -1);
    typeRow(detail, u"ID_HABITESE"_s, u"1/2024"_s);
    typeRow(detail, u"ID_HABITESE"_s, u"2/2024"_s);
    // Temporary keys count down within one data set: the second certificate gets -2 while its link
    // still holds the first master's -1.
    EXPECT_EQ(detail->fieldByName(u"SEQUENCIAL_HABITESE"_s)->asInteger(), -2);
    EXPECT_EQ(detail->fieldByName(u"ID_OBRA"_s)->asInteger(), -1);

    typeRow(master, u"NM_OBRA"_s, u"Creche"_s);
    EXPECT_EQ(master->fieldByName(u"ID_OBRA"_s)->asInteger(), -2);
    EXPECT_EQ(detail->recordCount(), 0); // the new master's rows only
    typeRow(detail, u"ID_HABITESE"_s, u"3/2024"_s);
    EXPECT_EQ(detail->fieldByName(u"ID_OBRA"_s)->asInteger(), -2);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM HABITESE"_s), 0);

    MessageRecorder rec;
    master->ApplyUpdates();
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.summary().toStdString();
    // Each detail's link and its own key (made from the link) carry its own master's key.
    EXPECT_EQ(rows(u"SELECT ID_OBRA, NM_OBRA FROM OBRA ORDER BY ID_OBRA"_s),
              (QStringList{u"7|Existente"_s, u"8|Escola"_s, u"9|Creche"_s}));
    // The expression recovers the work's number from the certificate key. For 8001 an integer
    // division gives 8, then 7.5, which the cast rounds to 8; a fractional one gives 8.001, then
    // 7.501, and also ends at 8.
    EXPECT_EQ(rows(u"SELECT ID_HABITESE, ID_OBRA, CAST(SEQUENCIAL_HABITESE / 1000 - 0.5 AS INTEGER) "
                    "FROM HABITESE ORDER BY 1"_s),
              (QStringList{u"1/2024|8|8"_s, u"2/2024|8|8"_s, u"3/2024|9|9"_s}));

    // The client holds the real keys, each master showing its own rows.
    EXPECT_FALSE(master->updatesPending());
    EXPECT_FALSE(detail->updatesPending());
    // The counters return to 0 once no temporary key is left, so the next new row starts at -1
    // again.
    EXPECT_EQ(master->NewRowCounter(), 0);
    EXPECT_EQ(detail->NewRowCounter(), 0);
    EXPECT_EQ(master->fieldByName(u"ID_OBRA"_s)->asInteger(), 9);
    EXPECT_EQ(detail->recordCount(), 1);
    EXPECT_EQ(detail->fieldByName(u"SEQUENCIAL_HABITESE"_s)->asInteger() / 1000, 9);
    // The nested rows follow the master by its real key: work 9 has one certificate, work 8 has
    // two and work 7 has none.
    master->prior();
    EXPECT_EQ(master->fieldByName(u"ID_OBRA"_s)->asInteger(), 8);
    EXPECT_EQ(detail->recordCount(), 2);
    EXPECT_EQ(detail->fieldByName(u"ID_OBRA"_s)->asInteger(), 8);
    master->first();
    EXPECT_EQ(detail->recordCount(), 0);

    // Cancelling every change takes the nested rows with it.
    typeRow(master, u"NM_OBRA"_s, u"Posto"_s);
    typeRow(detail, u"ID_HABITESE"_s, u"4/2024"_s);
    // The apply that follows the cancel has nothing to send, so the tables stay at three works and
    // three certificates.
    master->CancelAllUpdates();
    EXPECT_FALSE(master->updatesPending());
    master->ApplyUpdates();
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM OBRA"_s), 3);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM HABITESE"_s), 3);
}

// Here the master keeps automatic apply, so posting it is what writes the details. Any way of
// leaving the master's row has to post it first, otherwise details typed under it would stay
// behind in the client.
TEST_F(KvxClientDataSetTest, PostingANewMasterWritesItsDetailsWithItAndLeavingAnEditedOnePostsIt)
{
    KvxClientDataSet *master = works();
    KvxClientDataSet *detail = certificates(master);
    master->open();
    detail->open();
    master->append();
    master->fieldByName(u"NM_OBRA"_s)->setAsString(u"Escola"_s);
    // Posting a detail neither posts the master nor writes anything: the master has no real key
    // yet for the detail to refer to.
    typeRow(detail, u"ID_HABITESE"_s, u"1/2024"_s); // the master is still being inserted
    EXPECT_EQ(master->state(), DataSetState::Insert);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM OBRA"_s), 0);
    // Both generators start at 0, so the work gets 1 and its certificate 1000 * 1 + 1 = 1001.
    master->post();
    EXPECT_EQ(rows(u"SELECT SEQUENCIAL_HABITESE, ID_OBRA FROM HABITESE"_s), QStringList{u"1001|1"_s});

    // A detail typed under a row already written puts the master into edit; leaving it
    // writes the detail.
    typeRow(detail, u"ID_HABITESE"_s, u"2/2024"_s);
    EXPECT_EQ(master->state(), DataSetState::Edit);
    // The only work is already the first one, yet the call still posts the pending edit and
    // returns the master to browse.
    master->first();
    EXPECT_EQ(master->state(), DataSetState::Browse);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM HABITESE WHERE ID_OBRA = 1"_s), 2);
    // A detail still being typed when the master moves goes in too.
    detail->append();
    detail->fieldByName(u"ID_HABITESE"_s)->setAsString(u"4/2024"_s);
    // The certificate was never posted by hand. Moving the master posts the detail, then the
    // master, and the third row reaches the table.
    master->next();
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM HABITESE WHERE ID_OBRA = 1"_s), 3);
    EXPECT_FALSE(detail->updatesPending());

    // Cancelling a new master drops the details typed for it.
    master->append();
    master->fieldByName(u"NM_OBRA"_s)->setAsString(u"Creche"_s);
    typeRow(detail, u"ID_HABITESE"_s, u"3/2024"_s);
    // The certificate had already been posted in the client, so the cancel must also remove it
    // from the pending changes; a later apply would otherwise send a row whose master no longer
    // exists.
    master->cancel();
    EXPECT_FALSE(detail->updatesPending());
    master->ApplyUpdates();
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM HABITESE"_s), 3);
}

// Both cases run the same checks: one message in the user's language, an Abort to the caller, the
// reconcile handler called, and the client left in the state the table names. The certificate
// under work 1 is what makes its deletion fail, and work 2 has none.
TEST_F(KvxClientDataSetTest, ApplyErrorsAreShownInTheUsersWords)
{
    addWork(1, u"Escola"_s);
    exec(u"INSERT INTO HABITESE VALUES (1001, 1, '1/2024')"_s);
    addWork(2, u"Creche"_s);
    struct Case
    {
        const char *name;
        std::function<void(KvxClientDataSet &)> act;
        QString message;
        DataSetState state;
        // Whether the refused change stays in the client. A failed insertion is kept for
        // correction, a failed deletion is dropped.
        bool pending;
        // Works in the table after the failure. The client shows one more when the refused
        // insertion is still pending: 2 + 1 = 3.
        int works;
    };
    const Case cases[] = {
        {"duplicate key on insert: the row comes back into edit, as typed",
         [](KvxClientDataSet &c) {
             c.append();
             c.fieldByName(u"NM_OBRA"_s)->setAsString(u"Posto"_s);
             c.post();
         },
         u"Registro já existe"_s, DataSetState::Edit, true, 2},
        {"a deletion refused for the dependants is undone",
         [](KvxClientDataSet &c) {
             c.first();
             c.deleteRecord();
         },
         u"Registro não pode ser excluído pois possui dependentes"_s, DataSetState::Browse, false, 2},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        // Each case builds its own query, provider and client, so no pending change or state
        // carries over from the case before.
        KvxClientDataSet *c = works();
        // The key procedure proposes a key that exists already.
        exec(u"SET GENERATOR SEQUENCIAL_OBRA TO 0"_s);
        c->open();
        // The form: the focus is on the name.
        QWidget window;
        KvxDataSource source;
        source.setDataSet(c);
        auto *keyEdit = new vireo::ui::DBEdit(&window);
        keyEdit->setDataSource(&source);
        keyEdit->setDataField(u"ID_OBRA"_s);
        auto *nameEdit = new vireo::ui::DBEdit(&window);
        nameEdit->setDataSource(&source);
        nameEdit->setDataField(u"NM_OBRA"_s);
        window.show();
        // Starting on the name makes the later check meaningful: only the error handling can have
        // moved the focus to the key.
        nameEdit->setFocus();
        MessageRecorder rec;
        // Empty until the handler runs, which tells "not called" apart from a call with some
        // update kind.
        std::optional<UpdateKind> reconciled;
        int deleteErrors = 0;
        c->OnReconcileError = [&](KvxClientDataSet &, const std::exception &, UpdateKind kind, UpdateAction &) {
            reconciled = kind;
        };
        c->OnDeleteError = [&](KvxClientDataSet &, const std::exception &, UpdateKind, UpdateAction &) {
            ++deleteErrors;
        };
        // The message has already been shown when Abort arrives, so callers need only stop; the
        // recorder must hold exactly one text.
        EXPECT_THROW(tc.act(*c), Abort);
        EXPECT_EQ(rec.texts(), QStringList{tc.message});
        EXPECT_TRUE(reconciled) << "the user's handler runs after the built-in one";
        // OnDeleteError is called for a refused deletion only, in addition to OnReconcileError.
        EXPECT_EQ(deleteErrors, *reconciled == UpdateKind::Delete ? 1 : 0);
        EXPECT_EQ(c->state(), tc.state);
        EXPECT_EQ(c->updatesPending(), tc.pending);
        EXPECT_EQ(c->recordCount(), tc.works + (tc.pending ? 1 : 0));
        EXPECT_EQ(number(u"SELECT COUNT(*) FROM OBRA"_s), tc.works);
        if (tc.state == DataSetState::Edit) {
            EXPECT_EQ(c->fieldByName(u"NM_OBRA"_s)->asString(), u"Posto"_s);
            // The key the procedure proposed, 1, is not left in the row. It goes back to -1, so
            // that the next post draws a new one.
            EXPECT_EQ(c->fieldByName(u"ID_OBRA"_s)->asInteger(), -1);
            EXPECT_EQ(window.focusWidget(), keyEdit); // on the key field
            // A free key now: the same row goes in.
            exec(u"SET GENERATOR SEQUENCIAL_OBRA TO 2"_s);
            c->post();
            EXPECT_EQ(c->fieldByName(u"ID_OBRA"_s)->asInteger(), 3);
            EXPECT_EQ(number(u"SELECT COUNT(*) FROM OBRA WHERE NM_OBRA = 'Posto'"_s), 1);
            // The next case expects two works in the table, so the row written here has to go.
            exec(u"DELETE FROM OBRA WHERE ID_OBRA = 3"_s);
        } else {
            // The undone deletion puts work 1 back and leaves the cursor on it.
            EXPECT_EQ(c->fieldByName(u"NM_OBRA"_s)->asString(), u"Escola"_s);
        }
        qDeleteAll(owner.children());
    }
}

// One apply carries an insertion and an update, and the update fails because another connection
// holds the row. Neither change may be lost, and the apply must succeed unchanged once the row is
// free.
TEST_F(KvxClientDataSetTest, AFailedApplyKeepsWhatWasTyped)
{
    addWork(1, u"Escola"_s);
    KvxClientDataSet *c = works();
    c->open();
    // Another workstation holds the row.
    Database other = Database::attach(params);
    // The update stays uncommitted until the rollback further down, which keeps work 1 locked
    // against the client's apply.
    Transaction holder = other.startTransaction();
    holder.execute(u"UPDATE OBRA SET NM_OBRA = 'Outra' WHERE ID_OBRA = 1"_s);

    MessageRecorder rec;
    c->SetKVXOptions({});
    typeRow(c, u"NM_OBRA"_s, u"Posto"_s);
    c->first();
    c->edit();
    c->fieldByName(u"NM_OBRA"_s)->setAsString(u"Escola Municipal"_s);
    c->post();
    EXPECT_THROW(c->ApplyUpdates(), Abort);
    ASSERT_EQ(rec.messages().size(), 1);
    // An error without wording of its own is shown as a number, a dash and its text, so the test
    // checks the form and not the content.
    EXPECT_TRUE(rec.texts().at(0).contains(QRegularExpression(u"^\\d+ - "_s))) << rec.summary().toStdString();
    EXPECT_TRUE(c->updatesPending());
    EXPECT_EQ(c->recordCount(), 2);
    EXPECT_EQ(c->fieldByName(u"NM_OBRA"_s)->asString(), u"Escola Municipal"_s);
    c->last();
    EXPECT_EQ(c->fieldByName(u"NM_OBRA"_s)->asString(), u"Posto"_s);
    // The insertion was rolled back with the failed update, so its row carries its temporary key
    // again.
    EXPECT_EQ(c->fieldByName(u"ID_OBRA"_s)->asInteger(), -1);
    // Cancelling an edit elsewhere does not throw the kept rows away.
    c->SetKVXOptions(ctoAutoApplyUpdates);
    c->append();
    c->cancel();
    EXPECT_TRUE(c->updatesPending());

    holder.rollback();
    // The generator stood at 1 and the failed apply took 2, so the new work is written as 3. The
    // second apply adds no message.
    c->ApplyUpdates();
    // The key drawn by the failed apply is gone with it (generators are outside transactions).
    EXPECT_EQ(rows(u"SELECT ID_OBRA, NM_OBRA FROM OBRA ORDER BY 1"_s),
              (QStringList{u"1|Escola Municipal"_s, u"3|Posto"_s}));
    EXPECT_EQ(c->fieldByName(u"ID_OBRA"_s)->asInteger(), 3);
    EXPECT_EQ(rec.messages().size(), 1);
}

// Query-only access refuses with a bare Abort and shows no message. The level set on the master is
// also the level its nested data set reports.
TEST_F(KvxClientDataSetTest, QueryOnlyRefusesSilentlyAndPassesToNestedDataSets)
{
    addWork(1, u"Escola"_s);
    KvxClientDataSet *master = works();
    KvxClientDataSet *detail = certificates(master);
    master->open();
    detail->open();
    master->SetKVXAccessLevel(ctalQueryOnly);
    EXPECT_EQ(detail->KVXAccessLevel(), ctalQueryOnly);
    MessageRecorder rec;
    for (KvxClientDataSet *c : {master, detail}) {
        EXPECT_FALSE(c->canModify());
        EXPECT_THROW(c->append(), Abort);
        EXPECT_THROW(c->insert(), Abort);
        EXPECT_THROW(c->edit(), Abort);
        EXPECT_EQ(c->state(), DataSetState::Browse);
    }
    EXPECT_THROW(master->deleteRecord(), Abort);
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM OBRA"_s), 1);

    // A search is still allowed, and a nested data set is not modified meanwhile.
    master->SetQBE();
    EXPECT_EQ(master->state(), DataSetState::Insert);
    // Full access is restored first, so the refusal checked next can come only from the master
    // being in search mode and not from the access level.
    master->SetKVXAccessLevel(ctalFullAccess);
    detail->open();
    EXPECT_FALSE(detail->canModify());
    master->ExecQBE();
    detail->open();
    EXPECT_TRUE(detail->canModify());
}

// The hook sees each row before the provider writes it. It can change the values to be written, or
// set applied to claim the row as handled, in which case no statement runs for it.
TEST_F(KvxClientDataSetTest, RowsAreWrittenByKeyAndTheUsersHookComesFirst)
{
    addWork(1, u"Escola"_s);
    addWork(2, u"Creche"_s);
    KvxClientDataSet *c = works();
    auto *provider = c->Provider();
    ASSERT_NE(provider, nullptr);
    QStringList seen;
    provider->BeforeUpdateRecord = [&](KvxDataSetProvider &, DataSet &row, UpdateKind kind, bool &applied) {
        seen << row.fieldByName(u"NM_OBRA"_s)->asString();
        // Only a modification gets the area, so the deletion and the insertion later in the test
        // pass through with their values untouched.
        if (kind == UpdateKind::Modify)
            row.fieldByName(u"VL_AREA_CONSTR"_s)->setValue(12.5);
        applied = row.fieldByName(u"NM_OBRA"_s)->asString() == u"não gravar"_s;
    };
    c->open();
    EXPECT_TRUE(c->fieldByName(u"ID_OBRA"_s)->isKey()); // the table's primary key
    c->last();
    c->edit();
    c->fieldByName(u"NM_OBRA"_s)->setAsString(u"Creche Nova"_s);
    c->post();
    EXPECT_EQ(rows(u"SELECT ID_OBRA, NM_OBRA, VL_AREA_CONSTR FROM OBRA ORDER BY 1"_s),
              (QStringList{u"1|Escola|"_s, u"2|Creche Nova|12.5"_s}));
    EXPECT_EQ(c->fieldByName(u"VL_AREA_CONSTR"_s)->asFloat(), 12.5); // what the hook set comes back
    // The hook claims this row. The client treats it as applied, yet the table still has two works
    // and the row keeps its temporary key.
    typeRow(c, u"NM_OBRA"_s, u"não gravar"_s);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM OBRA"_s), 2);
    EXPECT_EQ(c->NewRowCounter(), -1); // the row kept -1: the next new row gets -2
    c->append();
    EXPECT_EQ(c->fieldByName(u"ID_OBRA"_s)->asInteger(), -2);
    c->cancel();
    c->first();
    // Work 1 is deleted by its key, and the hook is called for a deletion too, with the old values
    // readable in the row.
    c->deleteRecord();
    EXPECT_EQ(rows(u"SELECT ID_OBRA FROM OBRA"_s), QStringList{u"2"_s});
    EXPECT_EQ(seen, (QStringList{u"Creche Nova"_s, u"não gravar"_s, u"Escola"_s}));
    // The key procedure ran once, for the one insertion.
    EXPECT_EQ(number(u"SELECT GEN_ID(SEQUENCIAL_OBRA, 0) FROM RDB$DATABASE"_s), 2);
}

// When a WorkScope is already open, ApplyUpdates joins it. The client then cannot treat its
// changes as written until that scope commits, and must take the new keys back if it ends without
// a commit.
TEST_F(KvxClientDataSetTest, AnApplyInTheCallersTransactionIsSettledByIt)
{
    KvxClientDataSet *master = works();
    master->SetKVXOptions({});
    KvxClientDataSet *detail = certificates(master);
    master->open();
    detail->open();
    typeRow(master, u"NM_OBRA"_s, u"Escola"_s);
    typeRow(detail, u"ID_HABITESE"_s, u"1/2024"_s);
    {
        WorkScope work(db);
        master->ApplyUpdates();
        EXPECT_TRUE(master->updatesPending()); // until the caller commits
    } // rolled back
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM OBRA"_s), 0);
    // Key 1 was drawn inside the scope. After the rollback both master and detail are back on -1,
    // still linked and ready to be applied again.
    EXPECT_EQ(master->fieldByName(u"ID_OBRA"_s)->asInteger(), -1);
    EXPECT_EQ(detail->recordCount(), 1);
    EXPECT_EQ(detail->fieldByName(u"ID_OBRA"_s)->asInteger(), -1);
    {
        WorkScope work(db);
        master->ApplyUpdates();
        work.commit();
    }
    EXPECT_EQ(rows(u"SELECT H.ID_OBRA, O.NM_OBRA FROM HABITESE H JOIN OBRA O ON O.ID_OBRA = H.ID_OBRA"_s),
              QStringList{u"2|Escola"_s}); // the first key went with the rollback
    EXPECT_FALSE(master->updatesPending());
    EXPECT_EQ(detail->fieldByName(u"ID_OBRA"_s)->asInteger(), 2);
}

// Four notes hang from four certificates under two works, all of them new. Real keys have to pass
// down two links in one apply, and the lowest level gets its own key from a trigger instead of a
// procedure.
TEST_F(KvxClientDataSetTest, ThreeLevelsOfNewRowsInOneApplyAndKeysTheTableAssigns)
{
    exec(u"CREATE TABLE NOTA (ID_NOTA INTEGER NOT NULL PRIMARY KEY, "
          "SEQUENCIAL_HABITESE INTEGER NOT NULL REFERENCES HABITESE, TX_NOTA VARCHAR(20))"_s);
    exec(u"CREATE GENERATOR GEN_NOTA"_s);
    exec(u"SET GENERATOR GEN_NOTA TO 50"_s);
    // The trigger acts only on a null key, so the note's temporary key must not be sent with the
    // insertion.
    exec(u"CREATE TRIGGER NOTA_BI FOR NOTA ACTIVE BEFORE INSERT POSITION 0 AS "
          "BEGIN IF (NEW.ID_NOTA IS NULL) THEN NEW.ID_NOTA = GEN_ID(GEN_NOTA, 1); END"_s);
    KvxClientDataSet *master = works();
    master->SetKVXOptions({});
    KvxClientDataSet *detail = certificates(master);
    // Notes: no key procedure, written by key; the table's trigger gives the key.
    auto *q = new KvxQuery(&owner);
    q->setDatabase(db);
    q->setSql(u"SELECT ID_NOTA, SEQUENCIAL_HABITESE, TX_NOTA FROM NOTA"_s);
    auto *p = new KvxDataSetProvider(&owner);
    // The client finds its provider by this object name, which must match the one given to
    // SetProviderName.
    p->setObjectName(u"dspNota"_s);
    p->SetDataSet(q);
    auto *source = new KvxDataSource(&owner);
    source->setDataSet(detail);
    auto *notes = new KvxClientDataSet(&owner);
    notes->SetProviderName(u"dspNota"_s);
    // No procedure is set on the query, but naming the field here still gives new notes temporary
    // keys in the client.
    notes->SetAutoIncFieldName(u"ID_NOTA"_s);
    notes->SetMasterSource(source, u"SEQUENCIAL_HABITESE"_s);
    master->open();
    detail->open();
    notes->open();

    for (const QString &work : {u"Escola"_s, u"Creche"_s}) {
        typeRow(master, u"NM_OBRA"_s, work);
        for (const QString &certificate : {u"1"_s, u"2"_s}) {
            typeRow(detail, u"ID_HABITESE"_s, work + u'/' + certificate);
            typeRow(notes, u"TX_NOTA"_s, u"nota "_s + work + u'/' + certificate);
        }
    }
    // The certificates' counter does not restart for the second work: -1 and -2 belong to the
    // first, -3 and -4 to the second.
    EXPECT_EQ(notes->fieldByName(u"SEQUENCIAL_HABITESE"_s)->asInteger(), -4);
    master->ApplyUpdates();
    // The inner joins lose a note or certificate whose link was not replaced by the real key, so
    // four matching rows prove both levels.
    EXPECT_EQ(rows(u"SELECT N.TX_NOTA, H.ID_HABITESE, O.NM_OBRA FROM NOTA N "
                    "JOIN HABITESE H ON H.SEQUENCIAL_HABITESE = N.SEQUENCIAL_HABITESE "
                    "JOIN OBRA O ON O.ID_OBRA = H.ID_OBRA ORDER BY 1"_s),
              (QStringList{u"nota Creche/1|Creche/1|Creche"_s, u"nota Creche/2|Creche/2|Creche"_s,
                           u"nota Escola/1|Escola/1|Escola"_s, u"nota Escola/2|Escola/2|Escola"_s}));
    // The generator starts at 50, so the first note gets 51. A temporary key written by mistake
    // would show up as a negative minimum.
    EXPECT_EQ(number(u"SELECT MIN(ID_NOTA) FROM NOTA"_s), 51);
    EXPECT_FALSE(notes->updatesPending());
    EXPECT_EQ(notes->recordCount(), 1);
    EXPECT_GT(notes->fieldByName(u"ID_NOTA"_s)->asInteger(), 50);
    detail->first();
    EXPECT_EQ(notes->fieldByName(u"TX_NOTA"_s)->asString(), u"nota Creche/1"_s);
}

// Work 3 is inserted after the open, so the client can learn of it only by reading again. The
// cursor must then be on work 2, the edited row, and not on the first or last one.
TEST_F(KvxClientDataSetTest, AutoRefreshReadsTheRowsAgainAfterAPostAndStaysOnTheRow)
{
    addWork(1, u"Escola"_s);
    addWork(2, u"Creche"_s);
    KvxClientDataSet *c = works();
    c->SetKVXOptions(c->KVXOptions() | ctoAutoRefresh);
    c->open();
    exec(u"INSERT INTO OBRA (ID_OBRA, NM_OBRA) VALUES (3, 'De outra estação')"_s);
    c->last();
    c->edit();
    c->fieldByName(u"NM_OBRA"_s)->setAsString(u"Creche Nova"_s);
    c->post();
    EXPECT_EQ(c->recordCount(), 3);
    EXPECT_EQ(c->fieldByName(u"ID_OBRA"_s)->asInteger(), 2);
    EXPECT_EQ(c->fieldByName(u"NM_OBRA"_s)->asString(), u"Creche Nova"_s);
}

// Work 2 is given the key of work 1. The refusal leaves the row in edit with the typed value and
// moves the focus to the key field, and the table keeps its keys 1 and 2.
TEST_F(KvxClientDataSetTest, AKeyTypedTwiceIsRefusedOnPostBeforeAnythingIsWritten)
{
    addWork(1, u"Escola"_s);
    addWork(2, u"Creche"_s);
    KvxClientDataSet *c = works();
    c->open();
    QWidget window;
    KvxDataSource source;
    source.setDataSet(c);
    auto *keyEdit = new vireo::ui::DBEdit(&window);
    keyEdit->setDataSource(&source);
    keyEdit->setDataField(u"ID_OBRA"_s);
    auto *nameEdit = new vireo::ui::DBEdit(&window);
    nameEdit->setDataSource(&source);
    nameEdit->setDataField(u"NM_OBRA"_s);
    window.show();
    nameEdit->setFocus();
    c->last();
    c->edit();
    c->fieldByName(u"ID_OBRA"_s)->setAsInteger(1);
    MessageRecorder rec;
    EXPECT_THROW(c->post(), Abort);
    EXPECT_EQ(rec.texts(), QStringList{u"Registro já existe"_s});
    EXPECT_EQ(c->state(), DataSetState::Edit);
    EXPECT_EQ(c->fieldByName(u"ID_OBRA"_s)->asInteger(), 1); // as typed
    EXPECT_EQ(window.focusWidget(), keyEdit);
    EXPECT_EQ(rows(u"SELECT ID_OBRA FROM OBRA ORDER BY 1"_s), (QStringList{u"1"_s, u"2"_s}));
    c->fieldByName(u"ID_OBRA"_s)->setAsInteger(5);
    // The row is found in the table by its former key 2 and rewritten with 5, so no second row for
    // Creche appears.
    c->post();
    EXPECT_EQ(rows(u"SELECT ID_OBRA, NM_OBRA FROM OBRA ORDER BY 1"_s), (QStringList{u"1|Escola"_s, u"5|Creche"_s}));
}

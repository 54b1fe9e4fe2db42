/*
 * Checks the search by example: SetQBE opens an empty result with one row to type into, and
 * ExecQBE turns what was typed into conditions and reopens the data set with them. The provider's
 * query is borrowed for each step and must have its own statement back afterwards, even when the
 * open fails. The last test builds conditions on an in-memory table, without any database
 * statement.
 */
#include "test_client_dataset_fixture.h"

#include "kvx/MessageRecorder.h"

#include "vireo/db/Abort.h"
#include "vireo/db/FbError.h"

using namespace kvx;
using namespace vireo::db;

namespace {
// The blank before ORDER BY stays with the text in front of the condition.
const QString kSelect = u"SELECT ID_OBRA, NM_OBRA, DT_ALVARA, VL_AREA_CONSTR FROM OBRA"_s;
}

// Typed conditions come first in the WHERE, the custom clause is joined with AND, and the ORDER BY
// stays at the end. The custom clause is left out while the example is being typed.
TEST_F(KvxClientDataSetTest, QbeRunsTheProvidersStatementAndPutsItBackAfterEachStep)
{
    addWork(1, u"Escola"_s);
    addWork(2, u"Escolinha"_s);
    addWork(3, u"Creche"_s);
    KvxClientDataSet *c = works();
    c->SetCustomWhereClause(u"ID_OBRA > 1"_s);
    const QString original = worksQuery->sql();
    QStringList steps;
    c->BeforeSetQBE = [&](DataSet &) { steps << u"before set"_s; };
    c->AfterSetQBE = [&](DataSet &) { steps << u"after set"_s; };
    c->AfterExecQBE = [&](DataSet &) { steps << u"after exec"_s; };

    c->SetQBE();
    EXPECT_TRUE(c->QBEMode());
    EXPECT_EQ(c->state(), DataSetState::Insert);
    // The false condition returns no rows but still gives the fields, so only the example row is
    // on show.
    EXPECT_EQ(c->CommandText().toStdString(), (kSelect + u"  WHERE 0 = 1  ORDER BY ID_OBRA"_s).toStdString());
    EXPECT_EQ(worksQuery->sql(), original);
    // Text is matched in capitals and from the start, so "esc" fits works 1 and 2; the custom
    // clause then leaves out work 1.
    c->fieldByName(u"NM_OBRA"_s)->setAsString(u"esc"_s);
    c->ExecQBE();
    EXPECT_FALSE(c->QBEMode());
    EXPECT_EQ(c->CommandText().toStdString(), (kSelect + u"  WHERE (UPPER(OBRA.NM_OBRA) LIKE 'ESC%')   AND ID_OBRA > 1  ORDER BY ID_OBRA"_s).toStdString());
    EXPECT_EQ(c->recordCount(), 1);
    EXPECT_EQ(c->fieldByName(u"NM_OBRA"_s)->asString(), u"Escolinha"_s);
    EXPECT_EQ(worksQuery->sql(), original);
    EXPECT_EQ(c->BaseStatement(), original.toUpper());
    EXPECT_EQ(steps, (QStringList{u"before set"_s, u"after set"_s, u"after exec"_s}));

    // The base statement is the provider's each time: conditions never pile up.
    c->SetQBE();
    // Nothing was typed this time, so only the custom clause remains and works 2 and 3 are found.
    c->ExecQBE();
    EXPECT_EQ(c->CommandText().toStdString(), (kSelect + u"  WHERE ID_OBRA > 1  ORDER BY ID_OBRA"_s).toStdString());
    EXPECT_EQ(c->recordCount(), 2);
}

// The bad column is reached only by ExecQBE, as SetQBE does not use the custom clause. After the
// error the data set is closed and no longer busy, and a new search works normally.
TEST_F(KvxClientDataSetTest, TheProvidersStatementIsPutBackAfterAFailedOpen)
{
    addWork(1, u"Escola"_s);
    KvxClientDataSet *c = works();
    const QString original = worksQuery->sql();
    c->SetCustomWhereClause(u"NO_SUCH_COLUMN = 1"_s);
    c->SetQBE();
    EXPECT_THROW(c->ExecQBE(), FbError);
    EXPECT_EQ(worksQuery->sql(), original);
    EXPECT_FALSE(c->QBEBusy());
    EXPECT_FALSE(c->isActive());

    c->SetCustomWhereClause({});
    c->SetQBE();
    c->fieldByName(u"NM_OBRA"_s)->setAsString(u"e"_s);
    c->ExecQBE();
    EXPECT_EQ(c->CommandText().toStdString(), (kSelect + u"  WHERE (UPPER(OBRA.NM_OBRA) LIKE 'E%')  ORDER BY ID_OBRA"_s).toStdString());
    EXPECT_EQ(c->recordCount(), 1);
    EXPECT_EQ(worksQuery->sql(), original);
}

// An empty example would fetch the whole table, so the option asks for confirmation first.
// Answering no aborts but leaves the search open for typing; OnGetAllTable is called only once the
// answer is yes.
TEST_F(KvxClientDataSetTest, ASearchWithoutConditionsAsksFirstWithTheWarningOption)
{
    addWork(1, u"Escola"_s);
    addWork(2, u"Creche"_s);
    KvxClientDataSet *c = works();
    c->SetKVXOptions(c->KVXOptions() | ctoWarningOnGetAllTable);
    int getAll = 0;
    c->OnGetAllTable = [&](DataSet &) { ++getAll; };
    c->SetQBE();
    MessageRecorder rec;
    rec.answerNext(mrNo);
    EXPECT_THROW(c->ExecQBE(), Abort);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().at(0).kind, MessageKind::Confirmation);
    EXPECT_EQ(rec.texts().at(0), u"Todos os registros desta tabela serão recuperados.\r Esta operação pode levar "
                                  "alguns minutos. Confirma a operação?"_s);
    EXPECT_TRUE(c->QBEMode()); // as it was
    EXPECT_EQ(c->state(), DataSetState::Insert);
    EXPECT_EQ(getAll, 0);

    rec.answerNext(mrYes);
    c->ExecQBE();
    EXPECT_EQ(c->recordCount(), 2);
    EXPECT_EQ(getAll, 1);
}

// Read-only is lifted for the length of the search and must come back afterwards. Posting the
// example row is refused, and moving off it ends the search and discards the row, so the table
// still has one work.
TEST_F(KvxClientDataSetTest, LeavingTheExampleRowLeavesQbeAndTheExampleIsNeverWritten)
{
    addWork(1, u"Escola"_s);
    KvxClientDataSet *c = works();
    c->open();
    c->setReadOnly(true);
    c->SetQBE();
    EXPECT_FALSE(c->isReadOnly()); // the example row can be typed into
    c->fieldByName(u"NM_OBRA"_s)->setAsString(u"x"_s);
    EXPECT_THROW(c->post(), Abort);
    c->first();
    EXPECT_FALSE(c->QBEMode());
    EXPECT_EQ(c->state(), DataSetState::Browse);
    EXPECT_TRUE(c->isReadOnly());
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM OBRA"_s), 1);
}

// With exactly two dots the first part of the origin is cut off, leaving table and column. Origins
// with one dot or three are used whole, and a field without an origin goes by its own name.
TEST_F(KvxClientDataSetTest, AnOriginIsShortenedOnlyWhenItHasExactlyTwoDots)
{
    const struct
    {
        QString origin;
        QString criterion;
    } cases[] = {
        {u"OBRA.NM_OBRA"_s, u"(UPPER(OBRA.NM_OBRA) LIKE 'AB%')"_s},
        {u"IBVIREO.OBRA.NM_OBRA"_s, u"(UPPER(OBRA.NM_OBRA) LIKE 'AB%')"_s},
        {u"S.IBVIREO.OBRA.NM_OBRA"_s, u"(UPPER(S.IBVIREO.OBRA.NM_OBRA) LIKE 'AB%')"_s},
        {QString(), u"(UPPER(NOME) LIKE 'AB%')"_s},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.origin.toStdString());
        KvxClientDataSet c; // no provider: an in-memory table
        c.addField(u"NOME"_s, FieldType::String, 20)->setOrigin(tc.origin);
        c.addField(u"NU"_s, FieldType::Integer);
        // NU is given a value below but is listed here as excluded, so no condition on it may
        // appear in the result.
        c.SetNoQBEFieldNames(u"NU"_s);
        c.open();
        c.append();
        c.fieldByName(u"NOME"_s)->setAsString(u"ab"_s);
        c.fieldByName(u"NU"_s)->setAsInteger(4);
        // The conditions are built from the row being inserted, without SetQBE having been called.
        EXPECT_EQ(c.BuildQBESQL(), tc.criterion);
    }
}

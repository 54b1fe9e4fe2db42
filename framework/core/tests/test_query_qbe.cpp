/*
 * Covers search by example: SetQBE opens the query on one blank row to be filled in, BuildQBESQL
 * turns the typed values into a condition, and ExecQBE adds it to the statement and opens the
 * result. Many checks compare the exact SQL text, spaces included, so a change in the way a
 * condition is joined shows up here as well as a change in the rows found. The rest settle what a
 * search leaves out, when it asks for confirmation, and what state a refused or failed one leaves
 * behind.
 */
#include "test_query_fixture.h"

#include "kvx/MessageRecorder.h"

#include "vireo/db/Abort.h"
#include "vireo/db/FbError.h"

#include <string>

using namespace Qt::StringLiterals;

using namespace kvx;
using namespace vireo::db;

namespace {

// Ends in a space so that a WHERE or ORDER BY can follow directly, and is in upper case already,
// so it still matches after the query has turned its own text to upper case.
const QString kWorks = u"SELECT ID_OBRA, NM_OBRA, DT_ALVARA, VL_AREA_CONSTR, TX_OBS FROM OBRA "_s;

} // namespace

TEST_F(KvxQueryTest, AddWhereClausePutsTheConditionBeforeGroupAndOrder)
{
    // The query needs no SQL of its own, because AddWhereClause works on the text it is given.
    KvxQuery *q = query(QString());
    const QString c = u"(A = 1)"_s;
    // The expected text is exact, down to runs of spaces, because the clause is put in with spaces
    // of its own: the third case has two before its "order by". In a UNION the condition goes into
    // each branch. An empty condition or an empty statement comes back unchanged.
    struct Case
    {
        const char *statement;
        QString condition;
        const char *expected;
    } cases[] = {
        {"SELECT * FROM OBRA", c, "SELECT * FROM OBRA WHERE (A = 1)"},
        {"SELECT * FROM OBRA WHERE B = 2", c, "SELECT * FROM OBRA WHERE B = 2 AND (A = 1)"},
        {"SELECT * FROM OBRA\norder by NM_OBRA", c, "SELECT * FROM OBRA\n WHERE (A = 1)  order by NM_OBRA"},
        {"SELECT CS, COUNT(*) FROM OBRA GROUP BY CS ORDER BY CS", c,
         "SELECT CS, COUNT(*) FROM OBRA  WHERE (A = 1)  GROUP BY CS   ORDER BY CS"},
        {"SELECT CS FROM OBRA GROUP BY CS", c, "SELECT CS FROM OBRA  WHERE (A = 1)  GROUP BY CS"},
        {"SELECT A FROM T1 UNION SELECT A FROM T2", c, "SELECT A FROM T1  WHERE (A = 1) UNION SELECT A FROM T2 WHERE (A = 1)"},
        {"SELECT A FROM T1 UNION SELECT A FROM T2 ORDER BY 1", c,
         "SELECT A FROM T1  WHERE (A = 1) UNION SELECT A FROM T2  WHERE (A = 1)  ORDER BY 1"},
        // Textual: a WHERE of a sub-select counts.
        {"SELECT * FROM OBRA O WHERE EXISTS (SELECT 1 FROM HABITESE H WHERE H.ID_OBRA = O.ID_OBRA)", c,
         "SELECT * FROM OBRA O WHERE EXISTS (SELECT 1 FROM HABITESE H WHERE H.ID_OBRA = O.ID_OBRA) AND (A = 1)"},
        {"SELECT * FROM OBRA", QString(), "SELECT * FROM OBRA"},
        {"", c, ""},
    };
    for (const Case &k : cases)
        EXPECT_EQ(q->AddWhereClause(QString::fromUtf8(k.statement), k.condition), QString::fromUtf8(k.expected))
            << k.statement;
}

TEST_F(KvxQueryTest, QbeOfATextExampleRunsBeforeTheOrderBy)
{
    addWork(u"11111111111"_s, u"Abrigo"_s);
    addWork(u"11111111111"_s, u"abc"_s);
    addWork(u"11111111111"_s, u"Casa"_s);
    KvxQuery *q = query(kWorks + u"ORDER BY NM_OBRA"_s);
    q->loaded();
    q->SetQBE();
    EXPECT_TRUE(q->QBEMode());
    EXPECT_EQ(q->state(), DataSetState::Insert);
    // 0 = 1 is true for no row, so the query opens empty and the example row is the only one in
    // it.
    EXPECT_EQ(q->sql(), kWorks + u" WHERE 0 = 1  ORDER BY NM_OBRA"_s);
    EXPECT_EQ(q->recordCount(), 1); // the blank example row

    // Becomes LIKE 'AB%' against the upper-cased column, so Abrigo and abc are found and Casa is
    // not.
    q->fieldByName(u"NM_OBRA"_s)->setText(u"ab"_s);
    q->ExecQBE();
    EXPECT_FALSE(q->QBEMode());
    EXPECT_EQ(q->state(), DataSetState::Browse);
    EXPECT_EQ(q->sql(), kWorks + u" WHERE (UPPER(OBRA.NM_OBRA) LIKE 'AB%')  ORDER BY NM_OBRA"_s);
    EXPECT_EQ(q->recordCount(), 2);

    // An origin with the database's name in front reads the same.
    q->SetQBE();
    Field *nm = q->fieldByName(u"NM_OBRA"_s);
    nm->setOrigin(u"IBVIREO.OBRA.NM_OBRA"_s);
    EXPECT_EQ(nm->origin(), u"IBVIREO.OBRA.NM_OBRA"_s);
    nm->setText(u"ab"_s);
    // Only the table and field parts of the origin go into the condition; the database name in
    // front is dropped.
    EXPECT_EQ(q->BuildQBESQL(), u"(UPPER(OBRA.NM_OBRA) LIKE 'AB%')"_s);
}

TEST_F(KvxQueryTest, QbeJoinsAnExistingWhereWithAnd)
{
    // Both names fit "esc", but only the area of 50 passes the query's own "> 10". A single row in
    // the result shows that the old condition still holds next to the new one.
    addWork(u"11111111111"_s, u"Escola"_s, {}, 50);
    addWork(u"11111111111"_s, u"Escola"_s, {}, 0);
    KvxQuery *q = query(kWorks + u"WHERE VL_AREA_CONSTR > 10"_s);
    q->SetQBE();
    q->fieldByName(u"NM_OBRA"_s)->setText(u"esc"_s);
    q->ExecQBE();
    EXPECT_EQ(q->sql(), kWorks + u"WHERE VL_AREA_CONSTR > 10 AND (UPPER(OBRA.NM_OBRA) LIKE 'ESC%')"_s);
    EXPECT_EQ(q->recordCount(), 1);
}

TEST_F(KvxQueryTest, TypedQuotesStayInsideTheTextCriterion)
{
    addWork(u"11111111111"_s, u"O'Brien & Filhos"_s);
    addWork(u"11111111111"_s, u"Outra"_s);
    KvxQuery *q = query(kWorks);
    // Each quote typed is doubled within the literal, so everything after it is still text to
    // compare with: o'brien becomes 'O''BRIEN%' and finds one row, while the other two inputs fit
    // no name.
    struct Case
    {
        const char *typed;
        const char *criterion;
        int rows;
    } cases[] = {
        {"o'brien", "(UPPER(OBRA.NM_OBRA) LIKE 'O''BRIEN%')", 1},
        {"x' OR '1'='1", "(UPPER(OBRA.NM_OBRA) LIKE 'X'' OR ''1''=''1%')", 0},
        {"'); DELETE FROM OBRA; --", "(UPPER(OBRA.NM_OBRA) LIKE '''); DELETE FROM OBRA; --%')", 0},
    };
    for (const Case &c : cases) {
        q->SetQBE();
        q->fieldByName(u"NM_OBRA"_s)->setText(QString::fromUtf8(c.typed));
        // Reads the example row, so it has to be called after the value is typed and before
        // ExecQBE replaces that row with the result.
        EXPECT_EQ(q->BuildQBESQL(), QString::fromUtf8(c.criterion)) << c.typed;
        q->ExecQBE();
        EXPECT_EQ(q->recordCount(), c.rows) << c.typed;
    }
    // Both works are still there, since the typed DELETE was compared as a name and not run.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM OBRA"_s), 2);
}

TEST_F(KvxQueryTest, DateAndNumberExamplesOnOurDriver)
{
    addWork(u"11111111111"_s, u"Ponte"_s, QDateTime(QDate(2024, 12, 31), QTime(0, 0)), 12.5);
    addWork(u"11111111111"_s, u"Praça"_s, QDateTime(QDate(2024, 12, 30), QTime(0, 0)), 12.5);
    KvxQuery *q = query(kWorks);
    EXPECT_EQ(q->driverName(), u"INTRBASE"_s);
    q->SetQBE();
    q->fieldByName(u"DT_ALVARA"_s)->setText(u"31/12/2024"_s);
    // Typed with the day first and written with the month first. As 31 cannot be a month, a mix-up
    // of the two would not go unnoticed.
    EXPECT_EQ(q->BuildQBESQL(), u"(OBRA.DT_ALVARA = '12/31/2024')"_s);
    q->ExecQBE();
    ASSERT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->fieldByName(u"NM_OBRA"_s)->asString(), u"Ponte"_s);

    // The program writes "12,5"; the statement needs an SQL number.
    q->SetQBE();
    q->fieldByName(u"VL_AREA_CONSTR"_s)->setText(u"12,5"_s);
    // Both works have the area 12.5, so the key decides, and 2 is the second one added. The
    // conditions follow the order of the fields in the SELECT, not the order of typing.
    q->fieldByName(u"ID_OBRA"_s)->setText(u"2"_s);
    EXPECT_EQ(q->BuildQBESQL(), u"(OBRA.ID_OBRA = 2) AND (OBRA.VL_AREA_CONSTR = 12.5)"_s);
    q->ExecQBE();
    ASSERT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->fieldByName(u"NM_OBRA"_s)->asString(), u"Praça"_s);
}

TEST_F(KvxQueryTest, FieldsThatNeverTakePartInQbe)
{
    KvxQuery *q = query(kWorks);
    // A calculated field has no column in the table, so a condition on it would make the statement
    // fail.
    q->addCalculatedField(u"ROTULO"_s, FieldType::String, 20,
                          [](DataSet &) { return Value(u"sempre"_s); });
    q->SetNoQBEFieldNames(u"NM_OBRA; ID_OBRA"_s);
    q->SetQBE();
    q->fieldByName(u"NM_OBRA"_s)->setText(u"a"_s);
    q->fieldByName(u"ID_OBRA"_s)->setText(u"1"_s);
    // This field is not on the excluded list; it is a text blob and stays out for that reason, so
    // three filled fields give an empty condition.
    q->fieldByName(u"TX_OBS"_s)->setText(u"memo"_s);
    EXPECT_EQ(q->BuildQBESQL(), QString());
    QStringList names;
    // The list is split at the semicolon, and the blank after it does not become part of the name.
    KvxQuery::ListFieldNames(names, q->NoQBEFieldNames());
    EXPECT_EQ(names, (QStringList{u"NM_OBRA"_s, u"ID_OBRA"_s}));

    // The custom condition goes into every execution, after the example's.
    addWork(u"11111111111"_s, u"grande"_s, {}, 100);
    addWork(u"11111111111"_s, u"pequena"_s, {}, 5);
    q->SetCustomWhereClause(u"VL_AREA_CONSTR > 10"_s);
    // An empty field adds no condition, so the custom clause is the only one to reach the
    // statement.
    q->fieldByName(u"DT_ALVARA"_s)->clear();
    q->ExecQBE();
    EXPECT_EQ(q->sql(), kWorks + u" WHERE VL_AREA_CONSTR > 10"_s);
    EXPECT_EQ(q->recordCount(), 1);
}

TEST_F(KvxQueryTest, QbeWithoutAnyConditionAsksFirstWithTheWarningOption)
{
    addWork(u"11111111111"_s, u"um"_s);
    addWork(u"11111111111"_s, u"dois"_s);
    const QString question = u"Todos os registros desta tabela serão recuperados.\r Esta operação pode levar alguns minutos. Confirma a operação?"_s;
    KvxQuery *q = query(kWorks);
    int getAll = 0;
    // Counts searches run without any condition: 1 after the first, still 1 after a No, and 2
    // after a Yes.
    q->OnGetAllTable = [&](DataSet &) { ++getAll; };

    { // Without the option: no question, every row.
        MessageRecorder rec;
        rec.setStrict();
        q->SetQBE();
        q->ExecQBE();
        EXPECT_TRUE(rec.messages().isEmpty());
        EXPECT_EQ(q->recordCount(), 2);
        EXPECT_EQ(getAll, 1);
    }

    q->SetKVXOptions(q->KVXOptions() | qtoWarningOnGetAllTable);
    q->SetQBE();
    // Kept to compare after the No, which must leave even the statement of the example row in
    // place.
    const QString qbeStatement = q->sql();
    { // No (Esc gives No as well): nothing changes, silently.
        MessageRecorder rec;
        rec.answerNext(mrNo);
        EXPECT_THROW(q->ExecQBE(), Abort);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages().at(0).kind, MessageKind::Confirmation);
        EXPECT_EQ(rec.messages().at(0).text, question);
        EXPECT_TRUE(q->QBEMode());
        EXPECT_EQ(q->state(), DataSetState::Insert);
        EXPECT_EQ(q->sql(), qbeStatement);
        // ExecQBE leaves by exception on this path, so it has to clear the busy flag and enable
        // the controls on the way out.
        EXPECT_FALSE(q->QBEBusy());
        EXPECT_FALSE(q->controlsDisabled());
        EXPECT_EQ(getAll, 1);
    }
    { // Yes: every row.
        MessageRecorder rec;
        rec.answerNext(mrYes);
        // Searches from the example row that the No left standing, without a new SetQBE.
        q->ExecQBE();
        EXPECT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(q->recordCount(), 2);
        EXPECT_EQ(getAll, 2);
    }
    { // An example value: no question.
        MessageRecorder rec;
        rec.setStrict();
        q->SetQBE();
        q->fieldByName(u"NM_OBRA"_s)->setText(u"do"_s);
        q->ExecQBE();
        EXPECT_TRUE(rec.messages().isEmpty());
        EXPECT_EQ(q->recordCount(), 1);
    }
}

TEST_F(KvxQueryTest, QbeHooksRunAroundEachStepAlsoWhenOpeningFails)
{
    KvxQuery *q = query(kWorks);
    std::vector<std::string> log;
    // The hooks log what they can see: the query is busy already when BeforeSetQBE runs, and the
    // example row is there by the time AfterSetQBE does. The cast holds because this hook is set
    // on a KvxQuery.
    q->BeforeSetQBE = [&](DataSet &ds) { log.push_back(static_cast<KvxQuery &>(ds).QBEBusy() ? "beforeSet busy" : "beforeSet"); };
    q->AfterSetQBE = [&](DataSet &ds) { log.push_back(ds.state() == DataSetState::Insert ? "afterSet insert" : "afterSet"); };
    q->BeforeExecQBE = [&](DataSet &) { log.emplace_back("beforeExec"); };
    q->AfterExecQBE = [&](DataSet &) { log.emplace_back("afterExec"); };
    q->SetQBE();
    q->ExecQBE();
    EXPECT_EQ(log, (std::vector<std::string>{"beforeSet busy", "afterSet insert", "beforeExec", "afterExec"}));

    log.clear();
    // Names a column the table lacks. SetQBE still succeeds, and the error comes from the database
    // when ExecQBE opens the final statement.
    q->SetCustomWhereClause(u"NAO_EXISTE = 1"_s);
    q->SetQBE();
    EXPECT_THROW(q->ExecQBE(), FbError);
    // The closing hook runs although opening threw, so a host can undo there what it did in
    // BeforeExecQBE.
    EXPECT_EQ(log.back(), "afterExec");
    EXPECT_FALSE(q->isActive());
    EXPECT_FALSE(q->QBEBusy());
    EXPECT_FALSE(q->controlsDisabled());

    // A refusing hook leaves the query as it was, and not busy.
    q->SetCustomWhereClause(QString());
    q->SetQBE();
    q->BeforeExecQBE = [](DataSet &) { abortSilently(); };
    EXPECT_THROW(q->ExecQBE(), Abort);
    EXPECT_TRUE(q->QBEMode());
    EXPECT_FALSE(q->QBEBusy());
}

TEST_F(KvxQueryTest, BaseStatementIsTheTextInUpperCase)
{
    // The whole text goes to upper case, literals included, so the letter inside the quotes
    // changes as well.
    KvxQuery *q = query(u"select id_obra, nm_obra from obra where nm_obra <> 'ç'"_s);
    q->loaded();
    EXPECT_EQ(q->BaseStatement(), u"SELECT ID_OBRA, NM_OBRA FROM OBRA WHERE NM_OBRA <> 'Ç'"_s);
    q->SetQBE();
    EXPECT_EQ(q->BaseStatement(), u"SELECT ID_OBRA, NM_OBRA FROM OBRA WHERE NM_OBRA <> 'Ç'"_s);
    // SetQBE adds its condition to the current SQL only. The base statement stays as it was, so
    // each new search starts from it and conditions do not pile up.
    EXPECT_EQ(q->sql(), u"SELECT ID_OBRA, NM_OBRA FROM OBRA WHERE NM_OBRA <> 'Ç' AND 0 = 1"_s);

    // Without SQL text QBE does nothing.
    KvxQuery *empty = query(QString());
    empty->SetQBE();
    empty->ExecQBE();
    EXPECT_FALSE(empty->isActive());
    EXPECT_FALSE(empty->QBEMode());
}

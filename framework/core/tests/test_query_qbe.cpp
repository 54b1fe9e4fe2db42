#include "test_query_fixture.h"

#include "kvx/MessageRecorder.h"

#include "vireo/db/Abort.h"
#include "vireo/db/FbError.h"

#include <string>

using namespace kvx;
using namespace vireo::db;

namespace {

const QString kWorks = QStringLiteral("SELECT ID_OBRA, NM_OBRA, DT_ALVARA, VL_AREA_CONSTR, TX_OBS FROM OBRA ");

} // namespace

TEST_F(KvxQueryTest, AddWhereClausePutsTheConditionBeforeGroupAndOrder)
{
    KvxQuery *q = query(QString());
    const QString c = QStringLiteral("(A = 1)");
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
    addWork(QStringLiteral("11111111111"), QStringLiteral("Abrigo"));
    addWork(QStringLiteral("11111111111"), QStringLiteral("abc"));
    addWork(QStringLiteral("11111111111"), QStringLiteral("Casa"));
    KvxQuery *q = query(kWorks + QStringLiteral("ORDER BY NM_OBRA"));
    q->loaded();
    q->SetQBE();
    EXPECT_TRUE(q->QBEMode());
    EXPECT_EQ(q->state(), DataSetState::Insert);
    EXPECT_EQ(q->sql(), kWorks + QStringLiteral(" WHERE 0 = 1  ORDER BY NM_OBRA"));
    EXPECT_EQ(q->recordCount(), 1); // the blank example row

    q->fieldByName(QStringLiteral("NM_OBRA"))->setText(QStringLiteral("ab"));
    q->ExecQBE();
    EXPECT_FALSE(q->QBEMode());
    EXPECT_EQ(q->state(), DataSetState::Browse);
    EXPECT_EQ(q->sql(), kWorks + QStringLiteral(" WHERE (UPPER(OBRA.NM_OBRA) LIKE 'AB%')  ORDER BY NM_OBRA"));
    EXPECT_EQ(q->recordCount(), 2);

    // An origin with the database's name in front reads the same.
    q->SetQBE();
    Field *nm = q->fieldByName(QStringLiteral("NM_OBRA"));
    nm->setOrigin(QStringLiteral("IBVIREO.OBRA.NM_OBRA"));
    EXPECT_EQ(nm->origin(), QStringLiteral("IBVIREO.OBRA.NM_OBRA"));
    nm->setText(QStringLiteral("ab"));
    EXPECT_EQ(q->BuildQBESQL(), QStringLiteral("(UPPER(OBRA.NM_OBRA) LIKE 'AB%')"));
}

TEST_F(KvxQueryTest, QbeJoinsAnExistingWhereWithAnd)
{
    addWork(QStringLiteral("11111111111"), QStringLiteral("Escola"), {}, 50);
    addWork(QStringLiteral("11111111111"), QStringLiteral("Escola"), {}, 0);
    KvxQuery *q = query(kWorks + QStringLiteral("WHERE VL_AREA_CONSTR > 10"));
    q->SetQBE();
    q->fieldByName(QStringLiteral("NM_OBRA"))->setText(QStringLiteral("esc"));
    q->ExecQBE();
    EXPECT_EQ(q->sql(), kWorks + QStringLiteral("WHERE VL_AREA_CONSTR > 10 AND (UPPER(OBRA.NM_OBRA) LIKE 'ESC%')"));
    EXPECT_EQ(q->recordCount(), 1);
}

TEST_F(KvxQueryTest, TypedQuotesStayInsideTheTextCriterion)
{
    addWork(QStringLiteral("11111111111"), QStringLiteral("O'Brien & Filhos"));
    addWork(QStringLiteral("11111111111"), QStringLiteral("Outra"));
    KvxQuery *q = query(kWorks);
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
        q->fieldByName(QStringLiteral("NM_OBRA"))->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(q->BuildQBESQL(), QString::fromUtf8(c.criterion)) << c.typed;
        q->ExecQBE();
        EXPECT_EQ(q->recordCount(), c.rows) << c.typed;
    }
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM OBRA")), 2);
}

TEST_F(KvxQueryTest, DateAndNumberExamplesOnOurDriver)
{
    addWork(QStringLiteral("11111111111"), QStringLiteral("Ponte"), QDateTime(QDate(2024, 12, 31), QTime(0, 0)), 12.5);
    addWork(QStringLiteral("11111111111"), QStringLiteral("Praça"), QDateTime(QDate(2024, 12, 30), QTime(0, 0)), 12.5);
    KvxQuery *q = query(kWorks);
    EXPECT_EQ(q->driverName(), QStringLiteral("INTRBASE"));
    q->SetQBE();
    q->fieldByName(QStringLiteral("DT_ALVARA"))->setText(QStringLiteral("31/12/2024"));
    EXPECT_EQ(q->BuildQBESQL(), QStringLiteral("(OBRA.DT_ALVARA = '12/31/2024')"));
    q->ExecQBE();
    ASSERT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->fieldByName(QStringLiteral("NM_OBRA"))->asString(), QStringLiteral("Ponte"));

    // The program writes "12,5"; the statement needs an SQL number.
    q->SetQBE();
    q->fieldByName(QStringLiteral("VL_AREA_CONSTR"))->setText(QStringLiteral("12,5"));
    q->fieldByName(QStringLiteral("ID_OBRA"))->setText(QStringLiteral("2"));
    EXPECT_EQ(q->BuildQBESQL(), QStringLiteral("(OBRA.ID_OBRA = 2) AND (OBRA.VL_AREA_CONSTR = 12.5)"));
    q->ExecQBE();
    ASSERT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->fieldByName(QStringLiteral("NM_OBRA"))->asString(), QStringLiteral("Praça"));
}

TEST_F(KvxQueryTest, FieldsThatNeverTakePartInQbe)
{
    KvxQuery *q = query(kWorks);
    q->addCalculatedField(QStringLiteral("ROTULO"), FieldType::String, 20,
                          [](DataSet &) { return Value(QStringLiteral("sempre")); });
    q->SetNoQBEFieldNames(QStringLiteral("NM_OBRA; ID_OBRA"));
    q->SetQBE();
    q->fieldByName(QStringLiteral("NM_OBRA"))->setText(QStringLiteral("a"));
    q->fieldByName(QStringLiteral("ID_OBRA"))->setText(QStringLiteral("1"));
    q->fieldByName(QStringLiteral("TX_OBS"))->setText(QStringLiteral("memo"));
    EXPECT_EQ(q->BuildQBESQL(), QString());
    QStringList names;
    KvxQuery::ListFieldNames(names, q->NoQBEFieldNames());
    EXPECT_EQ(names, (QStringList{QStringLiteral("NM_OBRA"), QStringLiteral("ID_OBRA")}));

    // The custom condition goes into every execution, after the example's.
    addWork(QStringLiteral("11111111111"), QStringLiteral("grande"), {}, 100);
    addWork(QStringLiteral("11111111111"), QStringLiteral("pequena"), {}, 5);
    q->SetCustomWhereClause(QStringLiteral("VL_AREA_CONSTR > 10"));
    q->fieldByName(QStringLiteral("DT_ALVARA"))->clear();
    q->ExecQBE();
    EXPECT_EQ(q->sql(), kWorks + QStringLiteral(" WHERE VL_AREA_CONSTR > 10"));
    EXPECT_EQ(q->recordCount(), 1);
}

TEST_F(KvxQueryTest, QbeWithoutAnyConditionAsksFirstWithTheWarningOption)
{
    addWork(QStringLiteral("11111111111"), QStringLiteral("um"));
    addWork(QStringLiteral("11111111111"), QStringLiteral("dois"));
    const QString question = QStringLiteral(
        "Todos os registros desta tabela serão recuperados.\r Esta operação pode levar alguns minutos. Confirma a operação?");
    KvxQuery *q = query(kWorks);
    int getAll = 0;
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
        EXPECT_FALSE(q->QBEBusy());
        EXPECT_FALSE(q->controlsDisabled());
        EXPECT_EQ(getAll, 1);
    }
    { // Yes: every row.
        MessageRecorder rec;
        rec.answerNext(mrYes);
        q->ExecQBE();
        EXPECT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(q->recordCount(), 2);
        EXPECT_EQ(getAll, 2);
    }
    { // An example value: no question.
        MessageRecorder rec;
        rec.setStrict();
        q->SetQBE();
        q->fieldByName(QStringLiteral("NM_OBRA"))->setText(QStringLiteral("do"));
        q->ExecQBE();
        EXPECT_TRUE(rec.messages().isEmpty());
        EXPECT_EQ(q->recordCount(), 1);
    }
}

TEST_F(KvxQueryTest, QbeHooksRunAroundEachStepAlsoWhenOpeningFails)
{
    KvxQuery *q = query(kWorks);
    std::vector<std::string> log;
    q->BeforeSetQBE = [&](DataSet &ds) { log.push_back(static_cast<KvxQuery &>(ds).QBEBusy() ? "beforeSet busy" : "beforeSet"); };
    q->AfterSetQBE = [&](DataSet &ds) { log.push_back(ds.state() == DataSetState::Insert ? "afterSet insert" : "afterSet"); };
    q->BeforeExecQBE = [&](DataSet &) { log.emplace_back("beforeExec"); };
    q->AfterExecQBE = [&](DataSet &) { log.emplace_back("afterExec"); };
    q->SetQBE();
    q->ExecQBE();
    EXPECT_EQ(log, (std::vector<std::string>{"beforeSet busy", "afterSet insert", "beforeExec", "afterExec"}));

    log.clear();
    q->SetCustomWhereClause(QStringLiteral("NAO_EXISTE = 1"));
    q->SetQBE();
    EXPECT_THROW(q->ExecQBE(), FbError);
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
    KvxQuery *q = query(QStringLiteral("select id_obra, nm_obra from obra where nm_obra <> 'ç'"));
    q->loaded();
    EXPECT_EQ(q->BaseStatement(), QStringLiteral("SELECT ID_OBRA, NM_OBRA FROM OBRA WHERE NM_OBRA <> 'Ç'"));
    q->SetQBE();
    EXPECT_EQ(q->BaseStatement(), QStringLiteral("SELECT ID_OBRA, NM_OBRA FROM OBRA WHERE NM_OBRA <> 'Ç'"));
    EXPECT_EQ(q->sql(), QStringLiteral("SELECT ID_OBRA, NM_OBRA FROM OBRA WHERE NM_OBRA <> 'Ç' AND 0 = 1"));

    // Without SQL text QBE does nothing.
    KvxQuery *empty = query(QString());
    empty->SetQBE();
    empty->ExecQBE();
    EXPECT_FALSE(empty->isActive());
    EXPECT_FALSE(empty->QBEMode());
}

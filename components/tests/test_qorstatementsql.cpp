#include "qor/QorStatementSQL.h"

#include "vireo/db/Database.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/test/TestDatabase.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qor;

namespace {

QorStatementSQL obra(TSQLType tipo)
{
    QorStatementSQL s;
    s.setSQLType(tipo);
    s.setTableName(QStringLiteral(" obra "));
    return s;
}

} // namespace

TEST(QorStatementSQL, BuildsTheFourCases)
{
    QorStatementSQL update = obra(TSQLType::stUpdate);
    EXPECT_EQ(update.TableName(), QStringLiteral("OBRA"));
    update.FieldValues().AddFull(QStringLiteral("ID_OBRA"), QStringLiteral("10"), true);
    update.FieldValues().AddFull(QStringLiteral("NM_OBRA"), QStringLiteral("'Casa'"), false);
    EXPECT_EQ(update.SQL(), QStringLiteral("UPDATE OBRA SET ID_OBRA = 10, NM_OBRA = 'CASA' WHERE ID_OBRA = 10"));

    QorStatementSQL nulo = obra(TSQLType::stDelete);
    nulo.FieldValues().AddFull(QStringLiteral("dt_baixa"), QStringLiteral("Null"), true);
    EXPECT_EQ(nulo.SQL(), QStringLiteral("DELETE FROM OBRA WHERE DT_BAIXA IS NULL"));

    QorStatementSQL todos = obra(TSQLType::stDelete);
    todos.FieldValues().AddFull(QStringLiteral("ID_OBRA"), QStringLiteral("10"), false);
    EXPECT_EQ(todos.SQL(), QStringLiteral("DELETE FROM OBRA"));

    QorStatementSQL vazio;
    vazio.setTableName(QStringLiteral("t"));
    EXPECT_EQ(vazio.SQL(), QStringLiteral("INSERT INTO T () VALUES ()"));
}

TEST(QorStatementSQL, InsertTakesEveryPairAndConditionsJoinWithAnd)
{
    QorStatementSQL s = obra(TSQLType::stInsert);
    s.FieldValues().AddFull(QStringLiteral("ID_OBRA"), QStringLiteral("10"), true);
    s.FieldValues().AddFull(QStringLiteral("NM_OBRA"), QStringLiteral("'Ação'"), false);
    s.FieldValues().AddFull(QStringLiteral("DT_BAIXA"), QStringLiteral("null"), true);
    EXPECT_EQ(s.SQL(), QStringLiteral("INSERT INTO OBRA (ID_OBRA, NM_OBRA, DT_BAIXA) VALUES (10, 'AÇÃO', NULL)"));
    s.setSQLType(TSQLType::stUpdate);
    EXPECT_EQ(s.SQL(), QStringLiteral("UPDATE OBRA SET ID_OBRA = 10, NM_OBRA = 'AÇÃO', DT_BAIXA = NULL "
                                      "WHERE ID_OBRA = 10 AND DT_BAIXA IS NULL"));
    s.setSQLType(TSQLType::stDelete);
    EXPECT_EQ(s.SQL(), QStringLiteral("DELETE FROM OBRA WHERE ID_OBRA = 10 AND DT_BAIXA IS NULL"));
}

TEST(TFieldValues, LooksUpByExactNameAndCopiesOnAssignment)
{
    TFieldValues v;
    v.AddFull(QStringLiteral("ID"), QStringLiteral("1"), true);
    TFieldValue &nome = v.AddField(QStringLiteral("Nome"));
    v.Insert(0).Field = QStringLiteral("PRIMEIRO");
    nome.Value = QStringLiteral("'x'"); // items keep their place when others are inserted
    EXPECT_EQ(v.Count(), 3);
    EXPECT_EQ(v.IndexOfName(QStringLiteral("PRIMEIRO")), 0);
    EXPECT_EQ(v.IndexOfName(QStringLiteral("Nome")), 2);
    EXPECT_EQ(v.IndexOfName(QStringLiteral("NOME")), -1);
    EXPECT_EQ(v.Items(2).DisplayName(), QStringLiteral("NOME"));
    EXPECT_EQ(v.GetValue(QStringLiteral("Nome")), QStringLiteral("'x'"));
    EXPECT_EQ(v.GetValue(QStringLiteral("falta")), QString());
    EXPECT_TRUE(v.GetInWhere(QStringLiteral("ID")));
    EXPECT_FALSE(v.GetInWhere(QStringLiteral("falta")));
    v.SetValue(QStringLiteral("ID"), QStringLiteral("2"));
    v.SetInWhere(QStringLiteral("ID"), false);
    v.SetValue(QStringLiteral("falta"), QStringLiteral("3"));
    EXPECT_EQ(v.GetValue(QStringLiteral("ID")), QStringLiteral("2"));
    EXPECT_FALSE(v.GetInWhere(QStringLiteral("ID")));
    EXPECT_EQ(v.Count(), 3);
    EXPECT_THROW(v.Insert(5), std::out_of_range);

    QorStatementSQL s;
    s.setFieldValues(v);
    v.SetValue(QStringLiteral("ID"), QStringLiteral("99"));
    EXPECT_EQ(s.FieldValues().GetValue(QStringLiteral("ID")), QStringLiteral("2"));
}

TEST(QorStatementSQL, BoundValuesStayOutOfTheText)
{
    QorStatementSQL s = obra(TSQLType::stUpdate);
    s.FieldValues().AddParam(QStringLiteral("ID_OBRA"), 11);
    s.FieldValues().AddParam(QStringLiteral("nm_obra"), QStringLiteral("x' OR 1=1 --"));
    s.FieldValues().AddParam(QStringLiteral("DT_BAIXA"), QVariant(), true);
    s.FieldValues().AddParam(QStringLiteral("ID_OBRA"), 10, true);
    EXPECT_EQ(s.SQL(), QStringLiteral("UPDATE OBRA SET ID_OBRA = :ID_OBRA, NM_OBRA = :NM_OBRA, DT_BAIXA = NULL, "
                                      "ID_OBRA = :ID_OBRA_2 WHERE DT_BAIXA IS NULL AND ID_OBRA = :ID_OBRA_2"));
    const auto params = s.Params();
    ASSERT_EQ(params.size(), 3);
    EXPECT_EQ(params[0].first, QStringLiteral("ID_OBRA"));
    EXPECT_EQ(params[1].first, QStringLiteral("NM_OBRA"));
    EXPECT_EQ(params[1].second.toString(), QStringLiteral("x' OR 1=1 --"));
    EXPECT_EQ(params[2].first, QStringLiteral("ID_OBRA_2"));
    s.setSQLType(TSQLType::stDelete);
    ASSERT_EQ(s.Params().size(), 1);
    EXPECT_EQ(s.Params()[0].first, QStringLiteral("ID_OBRA_2"));
    // A literal set later replaces the binding.
    s.FieldValues().SetValue(QStringLiteral("ID_OBRA"), QStringLiteral("5"));
    s.setSQLType(TSQLType::stInsert);
    EXPECT_EQ(s.Params().size(), 2);
}

TEST(QorStatementSQL, BoundStatementsRunOnTheDatabase)
{
    using namespace vireo::db;
    vireo::test::TempDir dir;
    Database db = Database::create(vireo::test::newDatabaseParams(dir));
    db.executeCommitted(QStringLiteral("CREATE TABLE OBRA (ID_OBRA INTEGER NOT NULL PRIMARY KEY, NM_OBRA VARCHAR(40))"));
    db.executeCommitted(QStringLiteral("INSERT INTO OBRA VALUES (1, 'outra')"));

    auto run = [&db](const QorStatementSQL &s) {
        Transaction tr = db.startTransaction();
        Statement st = db.prepare(tr, s.SQL());
        for (const auto &[nome, valor] : s.Params())
            st.setParam(nome, valor);
        st.execute(tr);
        const int n = st.rowsAffected();
        tr.commit();
        return n;
    };
    const QString hostil = QStringLiteral("Casa d'Ávila'); DELETE FROM OBRA; --");
    QorStatementSQL ins = obra(TSQLType::stInsert);
    ins.FieldValues().AddParam(QStringLiteral("ID_OBRA"), 2);
    ins.FieldValues().AddParam(QStringLiteral("NM_OBRA"), hostil);
    EXPECT_EQ(run(ins), 1);

    QorStatementSQL upd = obra(TSQLType::stUpdate);
    upd.FieldValues().AddParam(QStringLiteral("NM_OBRA"), hostil + u'!');
    upd.FieldValues().AddParam(QStringLiteral("ID_OBRA"), QStringLiteral("2 OR 1=1"), true);
    EXPECT_THROW(run(upd), std::exception); // not a number: refused, never a wider condition
    upd.FieldValues().Items(1).Param = 2;
    EXPECT_EQ(run(upd), 1);

    const auto rows = db.queryAll(QStringLiteral("SELECT ID_OBRA, NM_OBRA FROM OBRA ORDER BY ID_OBRA"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("outra"));
    EXPECT_EQ(rows[1][1].toString(), hostil + u'!');

    QorStatementSQL del = obra(TSQLType::stDelete);
    del.FieldValues().AddParam(QStringLiteral("NM_OBRA"), QStringLiteral("outra"));
    del.FieldValues().AddParam(QStringLiteral("ID_OBRA"), 1, true);
    EXPECT_EQ(run(del), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM OBRA")).toInt(), 1);
}

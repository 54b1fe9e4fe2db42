/*
 * Pins down the SQL text that QorStatementSQL builds from a statement type, a table name and an
 * ordered list of field values. The tests fill FieldValues() with literals (AddFull) or bound
 * values (AddParam), then read SQL() and Params(). Both follow the current state, so one object
 * can switch type and be asked again. The last test runs such text on a new database, setting the
 * pairs of Params() by name before executing.
 */
#include "qor/QorStatementSQL.h"

#include "vireo/db/Database.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/test/TestDatabase.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

using namespace qor;

namespace {

QorStatementSQL obra(TSQLType tipo)
{
    QorStatementSQL s;
    s.setSQLType(tipo);
    // The blanks and lower case are input to clean up: the expected texts hold a trimmed,
    // upper-cased OBRA.
    s.setTableName(u" obra "_s);
    return s;
}

} // namespace

TEST(QorStatementSQL, BuildsTheFourCases)
{
    QorStatementSQL update = obra(TSQLType::stUpdate);
    EXPECT_EQ(update.TableName(), u"OBRA"_s);
    // The last argument puts the pair in the condition as well; an update still writes it in SET,
    // so ID_OBRA appears twice.
    update.FieldValues().AddFull(u"ID_OBRA"_s, u"10"_s, true);
    update.FieldValues().AddFull(u"NM_OBRA"_s, u"'Casa'"_s, false);
    EXPECT_EQ(update.SQL(), u"UPDATE OBRA SET ID_OBRA = 10, NM_OBRA = 'CASA' WHERE ID_OBRA = 10"_s);

    QorStatementSQL nulo = obra(TSQLType::stDelete);
    nulo.FieldValues().AddFull(u"dt_baixa"_s, u"Null"_s, true);
    EXPECT_EQ(nulo.SQL(), u"DELETE FROM OBRA WHERE DT_BAIXA IS NULL"_s);

    QorStatementSQL todos = obra(TSQLType::stDelete);
    // No pair is flagged for the condition, so the delete has no WHERE and covers the whole table,
    // although a value was given.
    todos.FieldValues().AddFull(u"ID_OBRA"_s, u"10"_s, false);
    EXPECT_EQ(todos.SQL(), u"DELETE FROM OBRA"_s);

    QorStatementSQL vazio;
    vazio.setTableName(u"t"_s);
    EXPECT_EQ(vazio.SQL(), u"INSERT INTO T () VALUES ()"_s);
}

TEST(QorStatementSQL, InsertTakesEveryPairAndConditionsJoinWithAnd)
{
    QorStatementSQL s = obra(TSQLType::stInsert);
    s.FieldValues().AddFull(u"ID_OBRA"_s, u"10"_s, true);
    s.FieldValues().AddFull(u"NM_OBRA"_s, u"'Ação'"_s, false);
    s.FieldValues().AddFull(u"DT_BAIXA"_s, u"null"_s, true);
    EXPECT_EQ(s.SQL(), u"INSERT INTO OBRA (ID_OBRA, NM_OBRA, DT_BAIXA) VALUES (10, 'AÇÃO', NULL)"_s);
    s.setSQLType(TSQLType::stUpdate);
    // The same null is written = NULL in SET but IS NULL in the condition, where a comparison with
    // = would match no row.
    EXPECT_EQ(s.SQL(), u"UPDATE OBRA SET ID_OBRA = 10, NM_OBRA = 'AÇÃO', DT_BAIXA = NULL "
                        "WHERE ID_OBRA = 10 AND DT_BAIXA IS NULL"_s);
    s.setSQLType(TSQLType::stDelete);
    EXPECT_EQ(s.SQL(), u"DELETE FROM OBRA WHERE ID_OBRA = 10 AND DT_BAIXA IS NULL"_s);
}

TEST(TFieldValues, LooksUpByExactNameAndCopiesOnAssignment)
{
    TFieldValues v;
    v.AddFull(u"ID"_s, u"1"_s, true);
    TFieldValue &nome = v.AddField(u"Nome"_s);
    v.Insert(0).Field = u"PRIMEIRO"_s;
    nome.Value = u"'x'"_s; // items keep their place when others are inserted
    EXPECT_EQ(v.Count(), 3);
    EXPECT_EQ(v.IndexOfName(u"PRIMEIRO"_s), 0);
    EXPECT_EQ(v.IndexOfName(u"Nome"_s), 2);
    EXPECT_EQ(v.IndexOfName(u"NOME"_s), -1);
    EXPECT_EQ(v.Items(2).DisplayName(), u"NOME"_s);
    EXPECT_EQ(v.GetValue(u"Nome"_s), u"'x'"_s);
    EXPECT_EQ(v.GetValue(u"falta"_s), QString());
    EXPECT_TRUE(v.GetInWhere(u"ID"_s));
    EXPECT_FALSE(v.GetInWhere(u"falta"_s));
    v.SetValue(u"ID"_s, u"2"_s);
    v.SetInWhere(u"ID"_s, false);
    v.SetValue(u"falta"_s, u"3"_s);
    EXPECT_EQ(v.GetValue(u"ID"_s), u"2"_s);
    EXPECT_FALSE(v.GetInWhere(u"ID"_s));
    EXPECT_EQ(v.Count(), 3);
    EXPECT_THROW(v.Insert(5), std::out_of_range);

    QorStatementSQL s;
    s.setFieldValues(v);
    v.SetValue(u"ID"_s, u"99"_s);
    EXPECT_EQ(s.FieldValues().GetValue(u"ID"_s), u"2"_s);
}

TEST(QorStatementSQL, BoundValuesStayOutOfTheText)
{
    QorStatementSQL s = obra(TSQLType::stUpdate);
    s.FieldValues().AddParam(u"ID_OBRA"_s, 11);
    s.FieldValues().AddParam(u"nm_obra"_s, u"x' OR 1=1 --"_s);
    // A null binding becomes the word NULL in the text and needs no parameter, hence three
    // parameters for four fields.
    s.FieldValues().AddParam(u"DT_BAIXA"_s, QVariant(), true);
    // The second ID_OBRA gets a name of its own, ID_OBRA_2, which keeps the values 11 and 10
    // apart; SET and WHERE then share that one parameter.
    s.FieldValues().AddParam(u"ID_OBRA"_s, 10, true);
    EXPECT_EQ(s.SQL(), u"UPDATE OBRA SET ID_OBRA = :ID_OBRA, NM_OBRA = :NM_OBRA, DT_BAIXA = NULL, "
                        "ID_OBRA = :ID_OBRA_2 WHERE DT_BAIXA IS NULL AND ID_OBRA = :ID_OBRA_2"_s);
    const auto params = s.Params();
    ASSERT_EQ(params.size(), 3);
    EXPECT_EQ(params[0].first, u"ID_OBRA"_s);
    EXPECT_EQ(params[1].first, u"NM_OBRA"_s);
    EXPECT_EQ(params[1].second.toString(), u"x' OR 1=1 --"_s);
    EXPECT_EQ(params[2].first, u"ID_OBRA_2"_s);
    s.setSQLType(TSQLType::stDelete);
    ASSERT_EQ(s.Params().size(), 1);
    // The suffix stays although the delete leaves out the first ID_OBRA, so switching the type
    // does not rename the parameter.
    EXPECT_EQ(s.Params()[0].first, u"ID_OBRA_2"_s);
    // A literal set later replaces the binding.
    s.FieldValues().SetValue(u"ID_OBRA"_s, u"5"_s);
    s.setSQLType(TSQLType::stInsert);
    // Left are NM_OBRA and one ID_OBRA: SetValue turned just one of the two items of that name
    // into a literal.
    EXPECT_EQ(s.Params().size(), 2);
}

TEST(QorStatementSQL, BoundStatementsRunOnTheDatabase)
{
    using namespace vireo::db;
    vireo::test::TempDir dir;
    Database db = Database::create(vireo::test::newDatabaseParams(dir));
    db.executeCommitted(u"CREATE TABLE OBRA (ID_OBRA INTEGER NOT NULL PRIMARY KEY, NM_OBRA VARCHAR(40))"_s);
    db.executeCommitted(u"INSERT INTO OBRA VALUES (1, 'outra')"_s);

    // Each call is one transaction; an exception from preparing, binding or executing leaves
    // before the commit.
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
    const QString hostil = u"Casa d'Ávila'); DELETE FROM OBRA; --"_s;
    QorStatementSQL ins = obra(TSQLType::stInsert);
    ins.FieldValues().AddParam(u"ID_OBRA"_s, 2);
    ins.FieldValues().AddParam(u"NM_OBRA"_s, hostil);
    EXPECT_EQ(run(ins), 1);

    QorStatementSQL upd = obra(TSQLType::stUpdate);
    upd.FieldValues().AddParam(u"NM_OBRA"_s, hostil + u'!');
    upd.FieldValues().AddParam(u"ID_OBRA"_s, u"2 OR 1=1"_s, true);
    EXPECT_THROW(run(upd), std::exception); // not a number: refused, never a wider condition
    // Item 1 is ID_OBRA, the second one added; with a number bound, the same statement runs.
    upd.FieldValues().Items(1).Param = 2;
    EXPECT_EQ(run(upd), 1);

    const auto rows = db.queryAll(u"SELECT ID_OBRA, NM_OBRA FROM OBRA ORDER BY ID_OBRA"_s);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1].toString(), u"outra"_s);
    EXPECT_EQ(rows[1][1].toString(), hostil + u'!');

    QorStatementSQL del = obra(TSQLType::stDelete);
    // Not flagged for the condition, so the delete uses it neither in its text nor in its
    // parameters.
    del.FieldValues().AddParam(u"NM_OBRA"_s, u"outra"_s);
    del.FieldValues().AddParam(u"ID_OBRA"_s, 1, true);
    EXPECT_EQ(run(del), 1);
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM OBRA"_s).toInt(), 1);
}

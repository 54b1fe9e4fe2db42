/*
 * Builds a small two-table database before each test and gives the test body short ways to fill
 * and query it. SetUp stores the parameters and opens db, which the other methods then share. Rows
 * go in committed, so a query in a later transaction sees them.
 */
#include "vireo/test/DataSetTest.h"

#include "vireo/db/Transaction.h"

using namespace Qt::StringLiterals;

void DataSetTest::SetUp()
{
    params = vireo::test::newDatabaseParams(dir);
    db = vireo::db::Database::create(params);
    for (const char *ddl : {
             "CREATE TABLE OWNER (ID VARCHAR(14) NOT NULL PRIMARY KEY, NM VARCHAR(30), KIND CHAR(1))",
             "CREATE TABLE WORK (ID INTEGER NOT NULL PRIMARY KEY, OWNER_ID VARCHAR(14), NM VARCHAR(30), "
             "AREA DOUBLE PRECISION, DT DATE, QT SMALLINT, TX BLOB SUB_TYPE TEXT)",
             "CREATE GENERATOR GEN_WORK",
             "CREATE TRIGGER WORK_BI FOR WORK ACTIVE BEFORE INSERT POSITION 0 AS "
             "BEGIN IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_WORK, 1); END",
         })
        db.executeCommitted(QString::fromUtf8(ddl));
}

void DataSetTest::exec(const QString &sql, const std::vector<vireo::db::Value> &values)
{
    db.executeCommitted(sql, values);
}

void DataSetTest::addOwners()
{
    exec(u"INSERT INTO OWNER (ID, NM, KIND) VALUES ('111', 'Ana', '3')"_s);
    exec(u"INSERT INTO OWNER (ID, NM, KIND) VALUES ('222', 'Bruno', '1')"_s);
    exec(u"INSERT INTO OWNER (ID, NM, KIND) VALUES ('333', 'Carla', '3')"_s);
}

void DataSetTest::addWorks(int n)
{
    vireo::db::Transaction tr = db.startTransaction();
    vireo::db::Statement s =
        db.prepare(tr, u"INSERT INTO WORK (OWNER_ID, NM, AREA, QT) VALUES (?, ?, ?, ?)"_s);
    for (int i = 1; i <= n; ++i) {
        // ID is left out, so the trigger assigns it; in a fresh database the keys equal i. For i =
        // 3 the row is owner '111', "Obra 3", area 31.5, quantity 3. DT and TX stay null.
        s.setParams({i % 2 ? u"111"_s : u"222"_s, u"Obra %1"_s.arg(i),
                     i * 10.5, i});
        s.execute(tr);
    }
    tr.commit();
}

std::unique_ptr<vireo::db::Query> DataSetTest::query(const QString &sql)
{
    auto q = std::make_unique<vireo::db::Query>();
    q->setDatabase(db);
    q->setSql(sql);
    return q;
}

int DataSetTest::count(const QString &where)
{
    // The text is appended as it stands, so a filter must bring its own WHERE keyword; an empty
    // one counts the whole table.
    return db.scalar(u"SELECT COUNT(*) FROM WORK "_s + where).toInt();
}

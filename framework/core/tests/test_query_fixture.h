/*
 * Gives a test its own database with three tables, a key generator and two owners, together with
 * helpers that build queries on it. The helpers that run or read plain SQL go straight to the
 * database, past the queries under test, so they show what was really written. Queries and update
 * objects belong to one owner object and are freed with it. Members are destroyed in reverse
 * order, so the queries go first, then the database, and last the directory its parameters were
 * made from.
 */
#pragma once

#include "kvx/KvxQuery.h"
#include "kvx/KvxUpdateSQL.h"

#include "vireo/db/Database.h"
#include "vireo/db/Transaction.h"
#include "vireo/test/TestDatabase.h"

#include <QObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// A fresh register database (owners, works, certificates) and a window-like owner for the
// queries each test builds.
class KvxQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        params = vireo::test::newDatabaseParams(dir);
        db = vireo::db::Database::create(params);
        // The order counts: the trigger needs its table and generator, and the inserts need their
        // table. Each statement is committed on its own so that the next can use what it created.
        for (const char *ddl : {
                 "CREATE TABLE RESPONSAVEL (ID_RESPONSAVEL VARCHAR(14) NOT NULL PRIMARY KEY, "
                 "NM_RESPONSAVEL VARCHAR(55), CS_TIP_RESP CHAR(1))",
                 "CREATE TABLE OBRA (ID_OBRA INTEGER NOT NULL PRIMARY KEY, ID_RESPONSAVEL VARCHAR(14), "
                 "NM_OBRA VARCHAR(55), DT_ALVARA DATE, VL_AREA_CONSTR DOUBLE PRECISION, NU_PAVIMENTO SMALLINT, "
                 "TX_OBS BLOB SUB_TYPE TEXT)",
                 "CREATE GENERATOR SEQUENCIAL_OBRA",
                 "CREATE TRIGGER OBRA_BI FOR OBRA ACTIVE BEFORE INSERT POSITION 0 AS "
                 "BEGIN IF (NEW.ID_OBRA IS NULL) THEN NEW.ID_OBRA = GEN_ID(SEQUENCIAL_OBRA, 1); END",
                 "CREATE TABLE HABITESE (SEQUENCIAL_HABITESE INTEGER NOT NULL PRIMARY KEY, ID_HABITESE VARCHAR(15), "
                 "ID_OBRA INTEGER)",
                 "INSERT INTO RESPONSAVEL VALUES ('11111111111', 'Ana Souza', '3')",
                 "INSERT INTO RESPONSAVEL VALUES ('22222222000100', 'Construtora Alfa', '1')",
             })
            db.executeCommitted(QString::fromUtf8(ddl));
    }

    void exec(const QString &sql, const std::vector<vireo::db::Value> &values = {})
    {
        db.executeCommitted(sql, values);
    }

    QString text(const QString &sql) { return db.scalar(sql).toString(); }
    int number(const QString &sql) { return db.scalar(sql).toInt(); }

    // The key is left out so that the trigger numbers the work: in a fresh database the first gets
    // 1, the next 2. An invalid date, the default, is stored as NULL, while an area not given is
    // stored as 0. The owner parameter is a key and hides the fixture's owner object in here.
    void addWork(const QString &owner, const QString &name, const QDateTime &permit = {}, double area = 0)
    {
        exec(u"INSERT INTO OBRA (ID_RESPONSAVEL, NM_OBRA, DT_ALVARA, VL_AREA_CONSTR) VALUES (?, ?, ?, ?)"_s,
             {owner, name, permit.isValid() ? vireo::db::Value(permit) : vireo::db::Value(), area});
    }

    // Returned closed and with the access level of a new query, which is query-only; works() and
    // owners() add what writing needs.
    kvx::KvxQuery *query(const QString &sql)
    {
        auto *q = new kvx::KvxQuery(&owner);
        q->setDatabase(db);
        q->setSql(sql);
        return q;
    }

    // The works, editable, with cached updates written through an update object.
    kvx::KvxQuery *works(const QString &where = QString())
    {
        // The condition lands between FROM and ORDER BY, so it must bring its own WHERE; left
        // empty, every work is selected in key order.
        auto *q = query(u"SELECT ID_OBRA, ID_RESPONSAVEL, NM_OBRA, DT_ALVARA, VL_AREA_CONSTR FROM OBRA "_s +
                        where + u" ORDER BY ID_OBRA"_s);
        auto *u = new kvx::KvxUpdateSQL(&owner);
        // RETURNING hands back the key the trigger makes when ID_OBRA is null, and the query takes
        // it into the row.
        u->setInsertSql(u"INSERT INTO OBRA (ID_OBRA, ID_RESPONSAVEL, NM_OBRA, DT_ALVARA, VL_AREA_CONSTR) "
                         "VALUES (:ID_OBRA, :ID_RESPONSAVEL, :NM_OBRA, :DT_ALVARA, :VL_AREA_CONSTR) "
                         "RETURNING ID_OBRA"_s);
        // The OLD_ parameter carries the value from before the edit, so the stored row is found
        // even if the field has changed.
        u->setModifySql(u"UPDATE OBRA SET NM_OBRA = :NM_OBRA, DT_ALVARA = :DT_ALVARA, "
                         "VL_AREA_CONSTR = :VL_AREA_CONSTR WHERE ID_OBRA = :OLD_ID_OBRA"_s);
        u->setDeleteSql(u"DELETE FROM OBRA WHERE ID_OBRA = :OLD_ID_OBRA"_s);
        q->setUpdateObject(u);
        q->setCachedUpdates(true);
        q->SetKVXAccessLevel(kvx::qtalFullAccess);
        return q;
    }

    kvx::KvxQuery *owners()
    {
        auto *q = query(u"SELECT ID_RESPONSAVEL, NM_RESPONSAVEL, CS_TIP_RESP FROM RESPONSAVEL "
                         "ORDER BY ID_RESPONSAVEL"_s);
        // The insert returns nothing, because this table has no trigger and an owner's key is
        // given by the caller.
        auto *u = new kvx::KvxUpdateSQL(&owner);
        u->setInsertSql(u"INSERT INTO RESPONSAVEL (ID_RESPONSAVEL, NM_RESPONSAVEL, CS_TIP_RESP) "
                         "VALUES (:ID_RESPONSAVEL, :NM_RESPONSAVEL, :CS_TIP_RESP)"_s);
        u->setModifySql(u"UPDATE RESPONSAVEL SET NM_RESPONSAVEL = :NM_RESPONSAVEL "
                         "WHERE ID_RESPONSAVEL = :OLD_ID_RESPONSAVEL"_s);
        u->setDeleteSql(u"DELETE FROM RESPONSAVEL WHERE ID_RESPONSAVEL = :OLD_ID_RESPONSAVEL"_s);
        q->setUpdateObject(u);
        q->setCachedUpdates(true);
        q->SetKVXAccessLevel(kvx::qtalFullAccess);
        return q;
    }

    vireo::test::TempDir dir;
    vireo::db::ConnectionParams params;
    vireo::db::Database db;
    QObject owner; // destroyed first, with every query of the test
};

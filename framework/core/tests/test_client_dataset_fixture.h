/*
 * Gives each test a new database with two linked tables, and builders for the chain that serves
 * them: query, provider and client data set, joined by the provider's object name. Tests call
 * works() first, pass its result to certificates() for a nested data set, and open both
 * themselves. The SQL helpers go straight to the database, past the client, so they show what was
 * really committed. Components belong to owner and go away with it.
 */
#pragma once

#include "kvx/KvxClientDataSet.h"
#include "kvx/KvxDataSetProvider.h"
#include "kvx/KvxDataSource.h"
#include "kvx/KvxQuery.h"
#include "kvx/KvxStoredProc.h"
#include "kvx/KvxUpdateSQL.h"

#include "vireo/db/Database.h"
#include "vireo/test/TestDatabase.h"

#include <QObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Works and their certificates, each table with a key procedure: a work's key comes from a
// generator, a certificate's is made from its work's key (so a certificate written with a
// temporary work key would show it). The window-like owner holds the providers and the
// client data sets each test builds.
class KvxClientDataSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        params = vireo::test::newDatabaseParams(dir);
        db = vireo::db::Database::create(params);
        // Every statement is committed by itself and in this order, since HABITESE refers to OBRA
        // and the procedures use the generators created before them.
        for (const char *ddl : {
                 "CREATE TABLE OBRA (ID_OBRA INTEGER NOT NULL PRIMARY KEY, NM_OBRA VARCHAR(55) NOT NULL, "
                 "DT_ALVARA DATE, VL_AREA_CONSTR DOUBLE PRECISION)",
                 "CREATE TABLE HABITESE (SEQUENCIAL_HABITESE INTEGER NOT NULL PRIMARY KEY, "
                 "ID_OBRA INTEGER NOT NULL REFERENCES OBRA (ID_OBRA), ID_HABITESE VARCHAR(15))",
                 "CREATE GENERATOR SEQUENCIAL_OBRA",
                 "CREATE GENERATOR GEN_SEQ_HABITESE",
                 "CREATE PROCEDURE GERA_ID_OBRA RETURNS (RESULT INTEGER) AS "
                 "BEGIN RESULT = GEN_ID(SEQUENCIAL_OBRA, 1); END",
                 "CREATE PROCEDURE GERA_SEQ_HABITESE (PID_OBRA INTEGER) RETURNS (RESULT INTEGER) AS "
                 "BEGIN RESULT = 1000 * :PID_OBRA + GEN_ID(GEN_SEQ_HABITESE, 1); END",
             })
            db.executeCommitted(QString::fromUtf8(ddl));
    }

    void exec(const QString &sql, const std::vector<vireo::db::Value> &values = {})
    {
        db.executeCommitted(sql, values);
    }
    int number(const QString &sql) { return db.scalar(sql).toInt(); }
    // One string per row with the cells joined by a bar. A null cell comes out empty, so a work
    // without an area reads "1|Escola|".
    QStringList rows(const QString &sql)
    {
        QStringList out;
        for (const auto &row : db.queryAll(sql)) {
            QStringList cells;
            for (const auto &v : row)
                cells << v.toString();
            out << cells.join(u'|');
        }
        return out;
    }

    // Serves both key procedures; each hands its new key back in the output parameter RESULT.
    kvx::KvxStoredProc *proc(const QString &name)
    {
        auto *p = new kvx::KvxStoredProc(&owner);
        p->setDatabase(db);
        p->setStoredProcName(name);
        return p;
    }

    // The works' query (written by key, no update object) and its client.
    kvx::KvxClientDataSet *works()
    {
        auto *q = new kvx::KvxQuery(&owner);
        q->setObjectName(u"queObra"_s);
        q->setDatabase(db);
        // The order by key is what lets tests rely on first() and last() reaching the lowest and
        // highest work.
        q->setSql(u"SELECT ID_OBRA, NM_OBRA, DT_ALVARA, VL_AREA_CONSTR FROM OBRA ORDER BY ID_OBRA"_s);
        q->SetAutoKeyFieldName(u"ID_OBRA"_s);
        q->SetAutoKeyStoredProc(proc(u"GERA_ID_OBRA"_s));
        // Holds the query of the latest works() call, so a test can check that its statement was
        // left as it was.
        worksQuery = q;
        auto *p = new kvx::KvxDataSetProvider(&owner);
        p->setObjectName(u"dspObra"_s);
        p->SetDataSet(q);
        auto *c = new kvx::KvxClientDataSet(&owner);
        c->setObjectName(u"cdsObra"_s);
        c->SetProviderName(u"dspObra"_s);
        // New rows get their temporary negative keys in this field; the query's key procedure
        // supplies the real one during the apply.
        c->SetAutoIncFieldName(u"ID_OBRA"_s);
        return c;
    }

    // The certificates (written through an update object), nested in master.
    kvx::KvxClientDataSet *certificates(kvx::KvxClientDataSet *master)
    {
        auto *q = new kvx::KvxQuery(&owner);
        q->setDatabase(db);
        q->setSql(u"SELECT SEQUENCIAL_HABITESE, ID_OBRA, ID_HABITESE FROM HABITESE ORDER BY SEQUENCIAL_HABITESE"_s);
        q->SetAutoKeyFieldName(u"SEQUENCIAL_HABITESE"_s);
        q->SetAutoKeyStoredProc(proc(u"GERA_SEQ_HABITESE"_s));
        auto *u = new kvx::KvxUpdateSQL(&owner);
        u->setInsertSql(u"INSERT INTO HABITESE (SEQUENCIAL_HABITESE, ID_OBRA, ID_HABITESE) "
                         "VALUES (:SEQUENCIAL_HABITESE, :ID_OBRA, :ID_HABITESE)"_s);
        // Only the certificate's number is updated. The OLD_ parameter carries the key as it was
        // before the edit, which is what finds the row.
        u->setModifySql(u"UPDATE HABITESE SET ID_HABITESE = :ID_HABITESE "
                         "WHERE SEQUENCIAL_HABITESE = :OLD_SEQUENCIAL_HABITESE"_s);
        u->setDeleteSql(u"DELETE FROM HABITESE WHERE SEQUENCIAL_HABITESE = :OLD_SEQUENCIAL_HABITESE"_s);
        q->setUpdateObject(u);
        auto *p = new kvx::KvxDataSetProvider(&owner);
        p->setObjectName(u"dspHabitese"_s);
        p->SetDataSet(q);
        auto *source = new kvx::KvxDataSource(&owner);
        source->setDataSet(master);
        auto *c = new kvx::KvxClientDataSet(&owner);
        c->SetProviderName(u"dspHabitese"_s);
        c->SetAutoIncFieldName(u"SEQUENCIAL_HABITESE"_s);
        // This nests the client in master: ID_OBRA is filled from the master's current row, and
        // only certificates of that work are shown.
        c->SetMasterSource(source, u"ID_OBRA"_s);
        return c;
    }

    // Moves the generator to id, so the next drawn key is id + 1. Call it with rising ids: adding
    // 5 and then 2 would set the generator back, and its later keys would run into 5.
    void addWork(int id, const QString &name)
    {
        exec(u"INSERT INTO OBRA (ID_OBRA, NM_OBRA) VALUES (?, ?)"_s, {id, name});
        exec(u"SET GENERATOR SEQUENCIAL_OBRA TO %1"_s.arg(id));
    }

    // Leaves the cursor on the new row. On a master with automatic apply the post also writes it;
    // on a nested data set the row waits for its master.
    void typeRow(kvx::KvxClientDataSet *c, const QString &field, const QString &value)
    {
        c->append();
        c->fieldByName(field)->setAsString(value);
        c->post();
    }

    // Declared first and so destroyed last, after the database that was created from it.
    vireo::test::TempDir dir;
    vireo::db::ConnectionParams params;
    vireo::db::Database db;
    kvx::KvxQuery *worksQuery = nullptr;
    QObject owner; // destroyed first, with every component of the test
};

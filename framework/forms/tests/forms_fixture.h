/*
 * Gives form tests a works view on a real database that is new for each test. SetUp creates the
 * table, its generator and its trigger and registers the connection; a test then adds rows, opens
 * the view and drives its actions. Actions are triggered with an update before and after, so that
 * the enabled states match the data. TearDown deletes the view before the connection is
 * unregistered.
 */
#pragma once

#include "kvx/KvxDBViewForm.h"
#include "kvx/KvxDataSource.h"
#include "kvx/KvxQuery.h"
#include "kvx/KvxUpdateSQL.h"
#include "kvx/KvxdxDBEdit.h"
#include "kvx/KvxdxDBGrid.h"
#include "kvx/MessageRecorder.h"

#include "vireo/db/Database.h"
#include "vireo/db/Session.h"
#include "vireo/test/TestDatabase.h"
#include "vireo/ui/ActionList.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// A view of the works as a module builds one: the master query's SQL and statements, an edit
// on the form page.
class TWorksView : public kvx::KvxDBViewForm
{
public:
    explicit TWorksView(QWidget *page) : KvxDBViewForm(nullptr, page)
    {
        pnlTitle->setText(u"Obras"_s);
        kvxMasterQuery->setSql(u"SELECT ID_OBRA, NM_OBRA, ID_BAIRRO, VL_AREA FROM OBRA ORDER BY ID_OBRA"_s);
        // ID_OBRA is left out because the table's trigger fills it in; RETURNING hands the
        // generated key back.
        kvxMasterSQL->setInsertSql(u"INSERT INTO OBRA (NM_OBRA, ID_BAIRRO, VL_AREA) "
                                    "VALUES (:NM_OBRA, :ID_BAIRRO, :VL_AREA) RETURNING ID_OBRA"_s);
        kvxMasterSQL->setModifySql(u"UPDATE OBRA SET NM_OBRA = :NM_OBRA, ID_BAIRRO = :ID_BAIRRO, "
                                    "VL_AREA = :VL_AREA WHERE ID_OBRA = :OLD_ID_OBRA"_s);
        kvxMasterSQL->setDeleteSql(u"DELETE FROM OBRA WHERE ID_OBRA = :OLD_ID_OBRA"_s);
        kvxMasterQuery->SetKVXOptions(kvx::qtoAutoApplyUpdates | kvx::qtoAutoDatabaseName);
        edtNome = new kvx::KvxdxDBEdit;
        edtNome->setObjectName(u"edtNome"_s);
        edtNome->setDataSource(kvxMasterSource);
        edtNome->setDataField(u"NM_OBRA"_s);
        insertIntoPage(tbsMain, edtNome);
    }

    // Counts the runs of kvxViewFormShow, each added after the base class has done its part.
    int shows = 0;
    kvx::KvxdxDBEdit *edtNome;

protected:
    void kvxViewFormShow() override
    {
        KvxDBViewForm::kvxViewFormShow();
        ++shows;
    }
};

// A fresh database with works in three districts, the program's connection registered, and a
// host page for the view.
class KvxFormsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        params = vireo::test::newDatabaseParams(dir);
        db = vireo::db::Database::create(params);
        db.executeCommitted(u"CREATE TABLE OBRA (ID_OBRA INTEGER NOT NULL PRIMARY KEY, NM_OBRA VARCHAR(55), "
            "ID_BAIRRO VARCHAR(20), VL_AREA DOUBLE PRECISION)"_s);
        db.executeCommitted(u"CREATE GENERATOR SEQUENCIAL_OBRA"_s);
        // A key is generated only when the insert gives none, so an explicit ID_OBRA is kept. The
        // four sample works get 1 to 4, in the order they are added, if they are the first rows.
        db.executeCommitted(u"CREATE TRIGGER OBRA_BI FOR OBRA ACTIVE BEFORE INSERT POSITION 0 AS "
            "BEGIN IF (NEW.ID_OBRA IS NULL) THEN NEW.ID_OBRA = GEN_ID(SEQUENCIAL_OBRA, 1); END"_s);
        vireo::db::Session::registerDatabase(db);
        page.resize(800, 600);
    }

    void TearDown() override
    {
        // The QPointer is null when no view was opened or when the view is already gone, and
        // deleting null does nothing.
        delete view;
        vireo::db::Session::unregisterDatabase(db);
    }

    void addWork(const QString &name, const QString &district, double area)
    {
        db.executeCommitted(u"INSERT INTO OBRA (NM_OBRA, ID_BAIRRO, VL_AREA) VALUES (?, ?, ?)"_s,
                            {name, district, area});
    }

    void addSampleWorks()
    {
        addWork(u"Escola Municipal"_s, u"Centro"_s, 1200.5);
        addWork(u"Posto de Saúde"_s, u"Vila Nova"_s, 310);
        addWork(u"Creche"_s, u"Centro"_s, 450.25);
        addWork(u"Ginásio"_s, u"Jardim"_s, 2000);
    }

    int count(const QString &where = QString())
    {
        // The condition is appended as it stands, so it has to include the word WHERE; with no
        // argument all works are counted.
        return db.scalar(u"SELECT COUNT(*) FROM OBRA "_s + where).toInt();
    }

    // The view docked in the page and shown, as the host does.
    TWorksView *openView(int accessLevel = 1)
    {
        view = new TWorksView(&page);
        view->SetAccessLevel(accessLevel);
        view->show();
        page.show();
        QApplication::processEvents();
        return view;
    }

    // The idle-time update, now.
    void update() { view->actlMain->update(); }

    // Runs an action as a click does: its state brought up to date first.
    void trigger(QAction *action)
    {
        // QAction::trigger does nothing on a disabled action, so a stale state here could swallow
        // the click.
        update();
        action->trigger();
        update();
    }

    // Members are destroyed in reverse order: the page and the database handle go before the
    // directory that was used for the database's parameters.
    vireo::test::TempDir dir;
    vireo::db::ConnectionParams params;
    vireo::db::Database db;
    QWidget page;
    QPointer<TWorksView> view;
};

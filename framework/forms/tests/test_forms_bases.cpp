// The detail, query and tree view forms on real databases and real widgets.
#include "kvx/KvxActionButton.h"
#include "kvx/KvxDBDetailViewForm.h"
#include "kvx/KvxDBQueryForm.h"
#include "kvx/KvxDBTreeViewForm.h"
#include "kvx/KvxDataSource.h"
#include "kvx/KvxPrintDialog.h"
#include "kvx/KvxQuery.h"
#include "kvx/KvxStoredProc.h"
#include "kvx/KvxUpdateSQL.h"
#include "kvx/KvxdxDBEdit.h"
#include "kvx/KvxdxDBGrid.h"
#include "kvx/KvxdxDBTreeList.h"
#include "kvx/MessageRecorder.h"
#include "kvx/TrataErrosBDE.h"

#include "vireo/db/Database.h"
#include "vireo/db/FbError.h"
#include "vireo/db/Session.h"
#include "vireo/test/TestDatabase.h"
#include "vireo/ui/ActionList.h"
#include "vireo/ui/GridPrinter.h"
#include "vireo/ui/PageControl.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <QSplitter>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kvx;

namespace {

// Returns the program's standard output, or an empty string when it cannot be started or does not
// finish in 30 seconds. The exit code and the error output are not looked at, so callers have to
// check for text they expect.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Does nothing unless VIREO_SCREENSHOT_DIR is set. The folder must exist already, since saving
// does not create it, and a picture that cannot be written fails the test.
void savePicture(QWidget *view, const QString &name)
{
    const QString target = qEnvironmentVariable("VIREO_SCREENSHOT_DIR");
    if (!target.isEmpty()) {
        EXPECT_TRUE(view->grab().save(target + u'/' + name, "PNG"));
    }
}

// A fresh database, the program's connection registered, and a host page for the view.
class BaseFormsTest : public ::testing::Test
{
protected:
    // Creates no tables: derived fixtures and single tests add the ones they need through exec.
    void SetUp() override
    {
        db = vireo::db::Database::create(vireo::test::newDatabaseParams(dir));
        vireo::db::Session::registerDatabase(db);
        page.resize(900, 560);
    }
    void TearDown() override
    {
        delete view;
        vireo::db::Session::unregisterDatabase(db);
    }
    void exec(const QString &sql) { db.executeCommitted(sql); }
    int count(const QString &sql) { return db.scalar(sql).toInt(); }

    // Docked in the page and shown, as the host does, with the window active so that the
    // focus can be set.
    void show(KvxCustomViewForm *form, int accessLevel = 1)
    {
        // From here TearDown deletes the form. A test may also delete it itself, because the
        // QPointer then turns null.
        view = form;
        // The level is set before the form is shown, so that what runs on showing already finds
        // it.
        form->SetAccessLevel(accessLevel);
        form->show();
        page.show();
        page.activateWindow();
        QApplication::processEvents();
    }
    void focus(QWidget *w)
    {
        page.activateWindow();
        // Focus changes only take effect in an active window, hence the activation first; the
        // events are then processed so that the form has seen the change before the test goes on.
        w->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }

    vireo::test::TempDir dir;
    vireo::db::Database db;
    QWidget page;
    QPointer<KvxCustomViewForm> view;
};

// ------------------------------------------------------------------ detail view

// Works and their certificates; a work goes with its certificates.
class TWorkCertificates : public KvxDBDetailViewForm
{
public:
    // The detail query's :ID_OBRA parameter has the name of the master's key column, which is how
    // the certificates follow the current work. Neither query has insert or modify statements
    // here: the tests only move, delete, print and regroup.
    explicit TWorkCertificates(QWidget *page) : KvxDBDetailViewForm(nullptr, page)
    {
        pnlTitle->setText(u"Obras e habite-se"_s);
        pnlTitleGrid->setText(u"Obras e habite-se"_s);
        kvxMasterQuery->setSql(u"SELECT ID_OBRA, NM_OBRA, ID_BAIRRO FROM OBRA ORDER BY ID_OBRA"_s);
        kvxMasterSQL->setDeleteSql(u"DELETE FROM OBRA WHERE ID_OBRA = :OLD_ID_OBRA"_s);
        kvxMasterQuery->SetKVXOptions(qtoAutoApplyUpdates | qtoAutoDatabaseName | qtoAutoCloseDetails);
        kvxDetailQuery->setSql(u"SELECT ID_HABITESE, ID_OBRA, NU_HABITESE, VL_AREA FROM HABITESE "
                                "WHERE ID_OBRA = :ID_OBRA ORDER BY ID_HABITESE"_s);
        kvxDetailSQL->setDeleteSql(u"DELETE FROM HABITESE WHERE ID_HABITESE = :OLD_ID_HABITESE"_s);
        kvxDetailQuery->SetKVXOptions(qtoAutoApplyUpdates | qtoAutoDatabaseName);
    }
};

class DetailViewTest : public BaseFormsTest
{
protected:
    // Work 1 has three certificates (10, 11 and 12) and work 2 has one (20). The master opens on
    // work 1, so the detail starts with three rows, and the tests count on these numbers.
    void SetUp() override
    {
        BaseFormsTest::SetUp();
        exec(u"CREATE TABLE OBRA (ID_OBRA INTEGER NOT NULL PRIMARY KEY, NM_OBRA VARCHAR(55), ID_BAIRRO VARCHAR(20))"_s);
        // Because of ON DELETE CASCADE, deleting a work removes its certificates in the database,
        // although the view's master statement names only OBRA.
        exec(u"CREATE TABLE HABITESE (ID_HABITESE INTEGER NOT NULL PRIMARY KEY, ID_OBRA INTEGER NOT NULL "
              "REFERENCES OBRA (ID_OBRA) ON DELETE CASCADE, NU_HABITESE VARCHAR(20), VL_AREA DOUBLE PRECISION)"_s);
        exec(u"INSERT INTO OBRA VALUES (1, 'Escola Municipal', 'Centro')"_s);
        exec(u"INSERT INTO OBRA VALUES (2, 'Creche', 'Jardim')"_s);
        exec(u"INSERT INTO HABITESE VALUES (10, 1, '1/2026', 300)"_s);
        exec(u"INSERT INTO HABITESE VALUES (11, 1, '2/2026', 450.5)"_s);
        exec(u"INSERT INTO HABITESE VALUES (12, 1, '3/2026', 449.5)"_s);
        exec(u"INSERT INTO HABITESE VALUES (20, 2, '4/2026', 120)"_s);
        form = new TWorkCertificates(&page);
        show(form);
        // The grids are on this page, and a widget on a hidden page cannot take the focus the
        // tests give it.
        form->PageControl->setActivePage(form->tbsGrid);
        // The master is opened first, since the detail's parameter comes from its current row.
        form->kvxMasterQuery->open();
        form->kvxDetailQuery->open();
        QApplication::processEvents();
    }
    void update() { form->actlMain->update(); }
    void trigger(QAction *a)
    {
        update();
        // A failed ASSERT leaves only this helper, not the test that called it. The action is then
        // not triggered, and the later checks of the test still run.
        ASSERT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        a->trigger();
        update();
    }

    TWorkCertificates *form = nullptr;
};

// Access level 0 must give both queries qtalQueryOnly and level 1 qtalFullAccess. Showing must
// neither open the master nor put it in query by example.
TEST_F(DetailViewTest, ShowingSetsBothAccessLevelsAndOpensNothing)
{
    for (int level : {0, 1}) {
        auto *v = new TWorkCertificates(&page);
        show(v, level);
        const KvxQueryAccessLevel expected = level == 0 ? qtalQueryOnly : qtalFullAccess;
        EXPECT_EQ(v->kvxMasterQuery->KVXAccessLevel(), expected);
        EXPECT_EQ(v->kvxDetailQuery->KVXAccessLevel(), expected);
        EXPECT_FALSE(v->kvxMasterQuery->isActive());
        EXPECT_FALSE(v->kvxMasterQuery->QBEMode());
        delete v;
    }
    // These checks use the view made in SetUp; the ones made in the loop are already deleted.
    EXPECT_EQ(form->PageControl->pageCaption(form->tbsGrid), u"Mestre"_s);
    EXPECT_EQ(form->kvxDetailQuery->masterSource(), form->kvxMasterSource);
    // The list is compared whole and in order, so adding, removing or moving a toolbar item means
    // changing it here too.
    EXPECT_EQ(KvxCustomViewForm::toolbarItems(form->tlbGrid),
              (QStringList{u"tbtExtra1_TabLista"_s, u"tbtCustomColumn_TabLista"_s, u"tbtExpandir_TabLista"_s,
                           u"tbtRetrair_TabLista"_s, u"tbtExtra2_TabLista"_s, u"tbtFirst_TabLista"_s,
                           u"tbtPrior_TabLista"_s, u"tbtNext_TabLista"_s, u"tbtLast_TabLista"_s,
                           u"tbtInsert_TabLista"_s, u"tbtDelete_TabLista"_s, u"tbtPost_TabLista"_s,
                           u"tbtCancel_TabLista"_s, u"tbtXLSExport_TabLista"_s, u"tbtGridPrint_TabLista"_s,
                           u"tbtFormGrid_TabLista"_s, u"tbtClose_TabLista"_s}));
    EXPECT_EQ(form->actGridPrint->text(), u"Imprime"_s);
    EXPECT_EQ(form->actGridPrint->toolTip(), u"Imprime"_s);
}

// The same movement actions serve both grids, and the focus decides which query moves. With the
// master focused, Next goes from work 1 to work 2. With the detail focused, Last goes to
// certificate 12, the last of work 1, while the master stays on 1.
TEST_F(DetailViewTest, TheGridWhoseInnerViewHasTheFocusIsTheTarget)
{
    // The grids' rows are their inner views: the name compared is the grid's.
    focus(form->kvxDBMasterGrid->view());
    update();
    EXPECT_EQ(form->FocusedControlName(), u"kvxDBMasterGrid"_s);
    trigger(form->actMasterNext);
    EXPECT_EQ(form->kvxMasterQuery->fieldByName(u"ID_OBRA"_s)->asInteger(), 2);

    trigger(form->actMasterFirst);
    focus(form->kvxDBDetailGrid->view());
    update();
    EXPECT_EQ(form->FocusedControlName(), u"kvxDBDetailGrid"_s);
    trigger(form->actMasterLast);
    EXPECT_EQ(form->kvxMasterQuery->fieldByName(u"ID_OBRA"_s)->asInteger(), 1) << "the master stays";
    EXPECT_EQ(form->kvxDetailQuery->fieldByName(u"ID_HABITESE"_s)->asInteger(), 12);

    // On the form page the focus is not taken: the detail stays the target.
    form->PageControl->setActivePage(form->tbsMain);
    focus(form->pnlTitle);
    update();
    EXPECT_EQ(form->FocusedControlName(), u"kvxDBDetailGrid"_s);
}

// The question and the delete concern the master when its grid has the focus, and also when the
// detail has the focus with all its rows selected. Otherwise they concern the current detail row.
// Answering no changes nothing.
TEST_F(DetailViewTest, DeleteAsksAboutTheMasterOrTheDetailByFocusAndSelection)
{
    struct Case
    {
        const char *name;
        bool masterFocused;
        bool selectAll;
        int answer;
        const char16_t *question;
        // Each case starts with 2 works and 4 certificates. Deleting one detail row leaves 2 and
        // 3; deleting work 1 takes its three certificates along and leaves 1 and 1.
        int works, certificates; // left in the database
    } cases[] = {
        {"master focused, no", true, false, mrNo, u"Confirma a exclusão do mestre?", 2, 4},
        {"detail row, no", false, false, mrNo, u"Confirma a exclusão do detalhe?", 2, 4},
        {"detail row, yes", false, false, mrYes, u"Confirma a exclusão do detalhe?", 2, 3},
        {"every detail row selected: the master", false, true, mrYes, u"Confirma a exclusão do mestre?", 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // This empties HABITESE too, through the cascade, so the same keys can be inserted again
        // for each case.
        exec(u"DELETE FROM OBRA"_s);
        exec(u"INSERT INTO OBRA VALUES (1, 'Escola Municipal', 'Centro')"_s);
        exec(u"INSERT INTO OBRA VALUES (2, 'Creche', 'Jardim')"_s);
        for (const char16_t *row : {u"(10, 1, '1/2026', 300)", u"(11, 1, '2/2026', 450.5)",
                                    u"(12, 1, '3/2026', 449.5)", u"(20, 2, '4/2026', 120)"})
            exec(u"INSERT INTO HABITESE VALUES "_s + QString::fromUtf16(row));
        // The rows were replaced behind the queries' back, so both are read again, the master
        // before the detail.
        form->kvxMasterQuery->close();
        form->kvxMasterQuery->open();
        form->kvxDetailQuery->open();
        QApplication::processEvents();
        KvxdxDBGrid *grid = c.masterFocused ? form->kvxDBMasterGrid : form->kvxDBDetailGrid;
        focus(grid->view());
        if (c.selectAll)
            form->kvxDBDetailGrid->selectAll();
        // A recorder for each case keeps the texts of earlier cases out of the comparison below.
        MessageRecorder rec;
        rec.setStrict();
        rec.answerNext(c.answer);
        trigger(form->actMasterDelete);
        ASSERT_EQ(rec.texts(), QStringList{QString::fromUtf16(c.question)}) << rec.summary().toStdString();
        EXPECT_FALSE(rec.unexpected()) << rec.summary().toStdString();
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM OBRA"_s), c.works);
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM HABITESE"_s), c.certificates);
    }
}

// A trigger refuses the delete after the user has confirmed it, so there are two messages: the
// question and then the error. The view must go back to work 1's three rows with no update
// pending, as a delete left pending could be sent again later.
TEST_F(DetailViewTest, ADetailDeleteTheDatabaseRefusesKeepsTheRows)
{
    exec(u"CREATE EXCEPTION E_HABITESE_EMITIDO 'Habite-se emitido'"_s);
    exec(u"CREATE TRIGGER HABITESE_BD FOR HABITESE ACTIVE BEFORE DELETE AS BEGIN EXCEPTION E_HABITESE_EMITIDO; END"_s);
    focus(form->kvxDBDetailGrid->view());
    MessageRecorder rec;
    rec.answerNext(mrYes);
    trigger(form->actMasterDelete);
    // This has to be an ASSERT, because the next line reads the second message.
    ASSERT_EQ(rec.messages().size(), 2) << rec.summary().toStdString();
    EXPECT_EQ(rec.messages().at(1).kind, MessageKind::Error);
    EXPECT_EQ(form->kvxDetailQuery->recordCount(), 3);
    EXPECT_FALSE(form->kvxDetailQuery->updatesPending());
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM HABITESE"_s), 4);
}

// With the detail focused and empty, deleting, printing and exporting are disabled but inserting
// is not. Moving the focus to the master, which has rows, enables delete and print again without
// any change in the data.
TEST_F(DetailViewTest, EnablingFollowsTheFocusedGridsQuery)
{
    exec(u"INSERT INTO OBRA VALUES (3, 'Praça', 'Centro')"_s); // a work without certificates
    form->kvxMasterQuery->close();
    form->kvxMasterQuery->open();
    form->kvxDetailQuery->open();
    ASSERT_TRUE(form->kvxMasterQuery->locate(u"ID_OBRA"_s, 3));
    focus(form->kvxDBDetailGrid->view());
    update();
    EXPECT_FALSE(form->actMasterDelete->isEnabled()) << "the detail has no rows";
    EXPECT_FALSE(form->actGridPrint->isEnabled());
    EXPECT_FALSE(form->actXLSExport->isEnabled());
    EXPECT_TRUE(form->actMasterInsert->isEnabled());
    focus(form->kvxDBMasterGrid->view());
    update();
    EXPECT_TRUE(form->actMasterDelete->isEnabled());
    EXPECT_TRUE(form->actGridPrint->isEnabled());
    // The master already stands on work 3, the last one, so Last leaves it there, with Prior
    // enabled and Next disabled.
    trigger(form->actMasterLast);
    EXPECT_TRUE(form->actMasterPrior->isEnabled());
    EXPECT_FALSE(form->actMasterNext->isEnabled()) << "the master is at its end";
}

TEST_F(DetailViewTest, PrintAsksFirstAndPrintsTheFocusedGridOnLetter)
{
    const QString pdf = dir.file(u"grid.pdf"_s);
    int dialogs = 0;
    // The hook stands in for the print dialog: it sends the output to a PDF file and returns true,
    // as if the user had accepted. The counter shows whether the dialog was reached at all.
    SetPrintDialogHook([&](QPrinter &printer) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    // The hook refers to local variables of this test, so it must be gone before they are. The
    // guard is declared after them and therefore runs first, whichever way the test ends.
    const auto unhook = qScopeGuard([] { SetPrintDialogHook({}); });
    focus(form->kvxDBDetailGrid->view());
    {
        // The inner block ends this recorder before the next one is made, so the two are never
        // active together.
        MessageRecorder rec;
        rec.answerNext(mrNo);
        trigger(form->actGridPrint);
        EXPECT_EQ(rec.texts(), QStringList{u"Confirma a impressão da planilha?"_s});
        EXPECT_EQ(dialogs, 0);
    }
    MessageRecorder rec;
    rec.answerNext(mrYes);
    trigger(form->actGridPrint);
    EXPECT_EQ(dialogs, 1);
    // The pdftotext and pdfinfo programs must be installed. Without them run returns an empty
    // string and the checks for expected text fail. That matters for the check on the master grid,
    // which an empty text alone would satisfy.
    const QString text = run(u"pdftotext"_s, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
    EXPECT_TRUE(text.contains(u"2/2026"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"Escola Municipal"_s)) << "the master grid was not printed";
    EXPECT_TRUE(text.contains(u"Página 1 de 1"_s)) << text.toStdString();
    // Letter is 8.5 by 11 inches, which at 72 points to the inch is 612 by 792.
    EXPECT_TRUE(run(u"pdfinfo"_s, {pdf}).contains(u"612 x 792 pts (letter)"_s));

    const QPageLayout layout = form->printerFor(*form->kvxDBDetailGrid).pageLayout();
    EXPECT_EQ(layout.pageSize().id(), QPageSize::Letter);
    // 12.7 mm is half an inch on each side.
    EXPECT_EQ(layout.margins(QPageLayout::Millimeter), QMarginsF(12.7, 12.7, 12.7, 12.7));
}

// The action's checked state has to follow the chooser itself and not just the clicks, or the
// button would stay pressed after the user closes the chooser in another way.
TEST_F(DetailViewTest, TheChooserToggleIsReleasedWhenTheChooserClosesAndRegroupingExpands)
{
    focus(form->kvxDBMasterGrid->view());
    trigger(form->actCustomColumn);
    EXPECT_TRUE(form->kvxDBMasterGrid->isColumnChooserVisible());
    EXPECT_TRUE(form->actCustomColumn->isChecked());
    EXPECT_TRUE(form->toolButton(u"tbtCustomColumn_TabLista"_s)->isChecked());
    form->kvxDBMasterGrid->hideColumnChooser(); // closed by the user, not by the button
    QApplication::processEvents();
    EXPECT_FALSE(form->actCustomColumn->isChecked());
    EXPECT_FALSE(form->toolButton(u"tbtCustomColumn_TabLista"_s)->isChecked());
    // The first trigger opens the chooser again and the second closes it.
    trigger(form->actCustomColumn);
    trigger(form->actCustomColumn);
    EXPECT_FALSE(form->kvxDBMasterGrid->isColumnChooserVisible()) << "the button closes it too";

    exec(u"INSERT INTO OBRA VALUES (3, 'Praça', 'Centro')"_s);
    form->kvxMasterQuery->close();
    form->kvxMasterQuery->open();
    // Works 1 and 3 are in Centro and work 2 is in Jardim, so grouping by district gives two top
    // rows. Both must be expanded without the user opening them.
    form->kvxDBMasterGrid->groupBy(u"ID_BAIRRO"_s);
    QApplication::processEvents();
    QTreeView *rows = form->kvxDBMasterGrid->view();
    ASSERT_EQ(rows->model()->rowCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(rows->isExpanded(rows->model()->index(i, 0))) << i;
}

// Checks nothing about the contents: it lays the view out and saves a picture when a folder for it
// is set. The two sizes add up to 900, the width SetUp gives the page.
TEST_F(DetailViewTest, Picture)
{
    form->splGrid->setSizes({330, 570});
    focus(form->kvxDBDetailGrid->view());
    update();
    savePicture(form, u"detail-view.png"_s);
}

// ------------------------------------------------------------------ query view

// A search of works by name.
class TWorkSearch : public KvxDBQueryForm
{
public:
    // The same source feeds the grid and the search field, so the edit that takes the search text
    // also belongs to the query whose results the grid shows.
    explicit TWorkSearch(QWidget *page) : KvxDBQueryForm(nullptr, page)
    {
        pnlTitle->setText(u"Consulta de obras"_s);
        kvxQuery->setSql(u"SELECT ID_OBRA, NM_OBRA, ID_BAIRRO FROM OBRA ORDER BY NM_OBRA"_s);
        source = new KvxDataSource(this);
        source->setDataSet(kvxQuery);
        kvxDBGrid->setDataSource(source);
        edtNome = new KvxdxDBEdit(pnlQuery);
        edtNome->setObjectName(u"edtNome"_s);
        edtNome->setDataSource(source);
        edtNome->setDataField(u"NM_OBRA"_s);
        // Installing the layout this way needs a panel that has none yet; Qt refuses a second
        // layout on the same widget.
        auto *form = new QFormLayout(pnlQuery);
        form->addRow(u"Nome da obra"_s, edtNome);
    }
    KvxDataSource *source;
    KvxdxDBEdit *edtNome;
};

// Follows one search from start to end: the form opens in query by example with the panel enabled
// and movement disabled, running the query turns both around, and a new query enables the panel
// again.
TEST_F(BaseFormsTest, QueryViewTakesSearchFieldsOnlyInQueryByExample)
{
    exec(u"CREATE TABLE OBRA (ID_OBRA INTEGER NOT NULL PRIMARY KEY, NM_OBRA VARCHAR(55), ID_BAIRRO VARCHAR(20))"_s);
    exec(u"INSERT INTO OBRA VALUES (1, 'Escola Municipal', 'Centro')"_s);
    exec(u"INSERT INTO OBRA VALUES (2, 'Creche Central', 'Jardim')"_s);
    exec(u"INSERT INTO OBRA VALUES (3, 'Creche do Bairro', 'Vila Nova')"_s);
    auto *form = new TWorkSearch(&page);
    show(form);
    EXPECT_EQ(form->PageControl->pageCaption(form->tbsMain), u"Consulta"_s);
    EXPECT_EQ(form->pnlQuery->height(), KvxDBQueryForm::QueryPanelHeight);
    EXPECT_TRUE(form->kvxQuery->QBEMode());
    form->actlMain->update();
    EXPECT_TRUE(form->pnlQuery->isEnabled());
    EXPECT_TRUE(form->actMasterExecQBE->isEnabled());
    EXPECT_FALSE(form->actMasterNext->isEnabled());
    EXPECT_FALSE(form->toolButton(u"tbtPreview"_s)->isVisible());

    // Typed and not left: "Executar consulta" moves the focus first, so the text counts.
    focus(form->edtNome);
    QTest::keyClicks(form->edtNome, u"cre"_s);
    form->actMasterExecQBE->trigger();
    form->actlMain->update();
    EXPECT_FALSE(form->kvxQuery->QBEMode());
    // The lower-case "cre" finds the two works whose names begin with "Creche" and leaves out
    // "Escola Municipal".
    EXPECT_EQ(form->kvxQuery->recordCount(), 2);
    EXPECT_EQ(QApplication::focusWidget(), form->pnlStrip);
    EXPECT_FALSE(form->pnlQuery->isEnabled()) << "until Nova consulta";
    EXPECT_TRUE(form->actMasterNext->isEnabled());
    savePicture(form, u"query-view.png"_s);

    form->actMasterSetQBE->trigger();
    form->actlMain->update();
    EXPECT_TRUE(form->pnlQuery->isEnabled());
}

// ------------------------------------------------------------------ tree view

// Places of the city as a tree: each place under the place that holds it.
class TPlaces : public KvxDBTreeViewForm
{
public:
    // The insert statement includes ID_LOCAL, since the key comes from the procedure and not from
    // a trigger on the table. A row goes under the row whose ID_LOCAL equals its ID_PAI, and a
    // null ID_PAI makes it a root.
    explicit TPlaces(QWidget *page) : KvxDBTreeViewForm(nullptr, page)
    {
        pnlTitle->setText(u"Locais"_s);
        kvxMasterQuery->setSql(u"SELECT ID_LOCAL, ID_PAI, NM_LOCAL FROM LOCAL ORDER BY ID_LOCAL"_s);
        kvxMasterSQL->setInsertSql(u"INSERT INTO LOCAL (ID_LOCAL, ID_PAI, NM_LOCAL) VALUES (:ID_LOCAL, :ID_PAI, :NM_LOCAL)"_s);
        kvxMasterSQL->setModifySql(u"UPDATE LOCAL SET ID_PAI = :ID_PAI, NM_LOCAL = :NM_LOCAL WHERE ID_LOCAL = :OLD_ID_LOCAL"_s);
        kvxMasterSQL->setDeleteSql(u"DELETE FROM LOCAL WHERE ID_LOCAL = :OLD_ID_LOCAL"_s);
        kvxMasterQuery->SetKVXOptions(qtoAutoApplyUpdates | qtoAutoDatabaseName);
        kvxKeyProc->setStoredProcName(u"NOVO_LOCAL"_s);
        kvxDBTreeList->setKeyField(u"ID_LOCAL"_s);
        kvxDBTreeList->setParentField(u"ID_PAI"_s);
        kvxDBTreeList->addColumn(u"NM_LOCAL"_s);
        edtNome = new KvxdxDBEdit(pnlFields);
        edtNome->setDataSource(kvxMasterSource);
        edtNome->setDataField(u"NM_LOCAL"_s);
        // The cast is unchecked and relies on the base class having given pnlFields a QFormLayout.
        static_cast<QFormLayout *>(pnlFields->layout())->addRow(u"Nome"_s, edtNome);
    }
    KvxdxDBEdit *edtNome;
};

class TreeViewTest : public BaseFormsTest
{
protected:
    void SetUp() override
    {
        BaseFormsTest::SetUp();
        // The reference has no cascade, so the database refuses to delete a place that still has
        // children. The refusal test depends on this.
        exec(u"CREATE TABLE LOCAL (ID_LOCAL INTEGER NOT NULL PRIMARY KEY, ID_PAI INTEGER "
              "REFERENCES LOCAL (ID_LOCAL), NM_LOCAL VARCHAR(40))"_s);
        exec(u"CREATE GENERATOR GEN_LOCAL"_s);
        // New keys start at 101, well clear of the rows 1 to 3 inserted by hand.
        exec(u"SET GENERATOR GEN_LOCAL TO 100"_s);
        exec(u"CREATE PROCEDURE NOVO_LOCAL RETURNS (RESULT INTEGER) AS BEGIN RESULT = GEN_ID(GEN_LOCAL, 1); END"_s);
        exec(u"INSERT INTO LOCAL VALUES (1, NULL, 'Centro')"_s);
        exec(u"INSERT INTO LOCAL VALUES (2, 1, 'Praça da Matriz')"_s);
        exec(u"INSERT INTO LOCAL VALUES (3, NULL, 'Jardim')"_s);
        // The form is made but not shown, because showing it opens the master query. Tests can
        // first change the rows or the SQL and then call show themselves.
        form = new TPlaces(&page);
    }
    void update() { form->actlMain->update(); }
    // A new row as the user makes it: the action, a name, saved.
    void add(QAction *action, const QString &name)
    {
        update();
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        form->kvxMasterQuery->fieldByName(u"NM_LOCAL"_s)->setAsString(name);
        // The save action's state must be refreshed after the edit, since triggering it while
        // still disabled would save nothing.
        update();
        form->actMasterPost->trigger();
        update();
    }
    // Returned as a QVariant, so that a root's null parent can be told from a key of 0.
    QVariant parentOf(const QString &name)
    {
        return db.scalar(u"SELECT ID_PAI FROM LOCAL WHERE NM_LOCAL = ?"_s, {name});
    }
    int keyOf(const QString &name) { return db.scalar(u"SELECT ID_LOCAL FROM LOCAL WHERE NM_LOCAL = ?"_s, {name}).toInt(); }

    TPlaces *form = nullptr;
};

// Adding a child takes the current node's key as parent, while a plain add takes the current
// node's own parent. The test reads parents and keys back from the database, so it sees what was
// really saved.
TEST_F(TreeViewTest, NewRowsTakeTheKeyProcedureAndTheRememberedParent)
{
    show(form);
    EXPECT_TRUE(form->kvxMasterQuery->isActive()) << "opened when shown";
    EXPECT_TRUE(form->kvxDBTreeList->isHeaderHidden());
    ASSERT_TRUE(form->kvxMasterQuery->locate(u"ID_LOCAL"_s, 1));
    add(form->actAddChild, u"Rua Direita"_s);
    EXPECT_EQ(keyOf(u"Rua Direita"_s), 101) << "from the key procedure";
    EXPECT_EQ(parentOf(u"Rua Direita"_s).toInt(), 1) << "the focused node's key";
    EXPECT_EQ(form->ParentValue(), u"1"_s);
    // The new node's key is known at once: it can have children of its own.
    ASSERT_TRUE(form->kvxMasterQuery->locate(u"ID_LOCAL"_s, 101));
    add(form->actAddChild, u"Número 10"_s);
    EXPECT_EQ(parentOf(u"Número 10"_s).toInt(), 101);
    const int row = form->kvxMasterQuery->currentRow();
    // Levels count from 0: Centro is 0, Rua Direita is 1 and Número 10 is 2.
    EXPECT_EQ(form->kvxDBTreeList->level(row), 2);

    // "Inclui registro" makes a sibling: under the same parent beside a child, whatever was
    // remembered, and a root beside a root.
    add(form->actAdd, u"Número 12"_s);
    EXPECT_EQ(parentOf(u"Número 12"_s).toInt(), 101);
    ASSERT_TRUE(form->kvxMasterQuery->locate(u"ID_LOCAL"_s, 2));
    // Place 2 lies under 1, so the new row gets 1, although the row added just before got 101.
    add(form->actAdd, u"Praça Nova"_s);
    EXPECT_EQ(parentOf(u"Praça Nova"_s).toInt(), 1);
    ASSERT_TRUE(form->kvxMasterQuery->locate(u"ID_LOCAL"_s, 3));
    add(form->actAdd, u"Vila Nova"_s);
    EXPECT_TRUE(parentOf(u"Vila Nova"_s).isNull());
    EXPECT_TRUE(form->ParentValue().isEmpty());
    savePicture(form, u"tree-view.png"_s);
}

TEST_F(TreeViewTest, AChildOfNoNodeIsARoot)
{
    // Children go before their parents, since the table's reference to itself would otherwise
    // refuse the delete.
    exec(u"DELETE FROM LOCAL WHERE ID_PAI IS NOT NULL"_s);
    exec(u"DELETE FROM LOCAL"_s);
    show(form);
    ASSERT_TRUE(form->kvxMasterQuery->isEmpty());
    add(form->actAddChild, u"Centro"_s);
    EXPECT_TRUE(parentOf(u"Centro"_s).isNull());
    EXPECT_EQ(form->kvxDBTreeList->level(form->kvxMasterQuery->currentRow()), 0);
}

// The same delete is first made directly on the database to get the refusal's text, which the view
// must then show word for word. The failed attempt changes nothing, so the view still opens on
// three rows.
TEST_F(TreeViewTest, DeletingANodeWithChildrenShowsTheRefusalAndKeepsTheNode)
{
    QString refusal;
    try {
        db.executeCommitted(u"DELETE FROM LOCAL WHERE ID_LOCAL = 1"_s);
    } catch (const vireo::db::FbError &e) {
        refusal = TrataErrosBDE(e);
    }
    ASSERT_FALSE(refusal.isEmpty());
    show(form);
    ASSERT_TRUE(form->kvxMasterQuery->locate(u"ID_LOCAL"_s, 1));
    MessageRecorder rec;
    rec.setStrict();
    rec.answerNext(mrYes);
    update();
    form->actMasterDelete->trigger();
    update();
    ASSERT_EQ(rec.messages().size(), 2) << rec.summary().toStdString();
    EXPECT_EQ(rec.messages().at(0).text, u"Confirma exclusão do registro?"_s);
    EXPECT_EQ(rec.messages().at(1).kind, MessageKind::Error);
    EXPECT_EQ(rec.messages().at(1).text, refusal);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM LOCAL"_s), 3);
    EXPECT_EQ(form->kvxMasterQuery->recordCount(), 3) << "the node is still in the tree";
    EXPECT_FALSE(form->kvxMasterQuery->updatesPending());

    // A leaf goes.
    ASSERT_TRUE(form->kvxMasterQuery->locate(u"ID_LOCAL"_s, 2));
    // Place 2 has no children, so nothing refers to it and the count falls from 3 to 2.
    rec.answerNext(mrYes);
    form->actMasterDelete->trigger();
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM LOCAL"_s), 2);
}

// Opening on show fails because the table does not exist. The updates that follow must not try
// again, or the user would get the same message at every idle moment.
TEST_F(TreeViewTest, AFailingOpenIsReportedOnceNotAtEveryUpdate)
{
    // The SQL has to be changed before show, which is what opens the query.
    form->kvxMasterQuery->setSql(u"SELECT ID_LOCAL, ID_PAI, NM_LOCAL FROM NAO_EXISTE"_s);
    MessageRecorder rec;
    show(form);
    for (int i = 0; i < 3; ++i)
        update();
    EXPECT_EQ(rec.messages().size(), 1) << rec.summary().toStdString();
    EXPECT_FALSE(form->kvxMasterQuery->isActive());
    EXPECT_FALSE(form->actAdd->isEnabled());
    // Changing pages is a user action: it tries again.
    form->kvxMasterQuery->setSql(u"SELECT ID_LOCAL, ID_PAI, NM_LOCAL FROM LOCAL"_s);
    // The page action stays enabled while the query is closed, which leaves the user a way to
    // retry. With valid SQL in place, triggering it opens the query and ends on the grid page.
    EXPECT_TRUE(form->actFormGrid->isEnabled());
    form->actFormGrid->trigger();
    EXPECT_TRUE(form->kvxMasterQuery->isActive());
    EXPECT_EQ(form->PageControl->currentWidget(), form->tbsGrid);
}

} // namespace

/*
 * Exercises the view forms the way a user meets them: layout, toolbars, captions, query by
 * example, navigation, deletion, access levels and closing. The first three tests put a bare
 * KvxCustomViewForm on a plain widget. The others use the KvxFormsTest fixture, mostly through
 * openView(), after which the view is in QBE mode, and actMasterExecQBE has to run before there
 * are rows to work with. Questions are caught by a MessageRecorder, whose answer is queued before
 * the step that asks.
 */
#include "forms_fixture.h"

#include "kvx/KvxActionButton.h"
#include "kvx/KvxCustomViewForm.h"

#include "vireo/db/Abort.h"
#include "vireo/ui/PageControl.h"

#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMetaMethod>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

using namespace kvx;
using vireo::db::DataSetState;

namespace {

// Counts the top-level rows of the grid's model. These are the records as long as the grid is not
// grouped; with groups it would count those instead.
int rowsShown(const KvxDBViewForm &v) { return v.kvxDBGrid->view()->model()->rowCount(); }

} // namespace

TEST(KvxCustomViewForm, IsATitledPageFillingTheWindow)
{
    QWidget page;
    page.resize(500, 300);
    auto *view = new KvxCustomViewForm(nullptr, &page);
    page.show();
    // Geometry is settled by events after show(), so the positions are read only once these have
    // run.
    QApplication::processEvents();
    EXPECT_FALSE(view->isWindow());
    // geometry() is in the page's coordinates, so equality with page.rect() means the view starts
    // at the corner and covers the full 500 by 300.
    EXPECT_EQ(view->geometry(), page.rect());
    EXPECT_EQ(view->PageControl->geometry(), view->rect());
    EXPECT_EQ(view->PageControl->count(), 1);
    EXPECT_EQ(view->PageControl->currentWidget(), view->tbsMain);
    EXPECT_FALSE(view->PageControl->tabsVisible());
    EXPECT_EQ(view->tbsMain->objectName(), u"tbsMain"_s);
    ASSERT_EQ(view->findChild<QLabel *>(u"pnlTitle"_s), view->pnlTitle);
    EXPECT_EQ(view->pnlTitle->y(), 0);
    EXPECT_EQ(view->pnlTitle->width(), view->tbsMain->width());
    EXPECT_EQ(view->pnlTitle->palette().color(QPalette::Window), QColor(128, 128, 128));
    EXPECT_EQ(view->pnlTitle->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_TRUE(view->pnlTitle->font().bold());
}

TEST(KvxCustomViewForm, TabWidgetsOnItsPagesStillShowTheOpenTab)
{
    QWidget page;
    page.resize(500, 300);
    auto *view = new KvxCustomViewForm(nullptr, &page);
    auto *inner = new QTabWidget(view->tbsMain);
    inner->addTab(new QWidget, u"Responsável"_s);
    inner->addTab(new QWidget, u"Responsável"_s);
    view->tbsMain->layout()->addWidget(inner);
    page.show();
    QApplication::processEvents();
    // The same caption twice: the two tabs may differ only in how the open one is drawn.
    const QImage bar = inner->tabBar()->grab().toImage();
    const QRect first = inner->tabBar()->tabRect(0), second = inner->tabBar()->tabRect(1);
    // Images of different sizes compare as unequal. Without the scaling, the final check could
    // pass on a difference in width instead of one in drawing.
    const QImage open = bar.copy(first), other = bar.copy(second).scaled(first.size());
    EXPECT_NE(open, other);
    // The form does strip the border from its own page control's tab bar; the inner tab widget has
    // to stay unaffected by that style.
    EXPECT_TRUE(view->PageControl->tabBar()->styleSheet().contains(u"border: none"_s));
}

namespace {

// Whether anything listens to a signal of another object (the check is protected).
struct SignalPeek : QObject
{
    static bool connected(const QObject *o, const QMetaMethod &signal)
    {
        // Naming the protected function through SignalPeek is allowed because it derives from
        // QObject. The resulting pointer has a member type of QObject itself, so it can be applied
        // to any object.
        return (o->*(&SignalPeek::isSignalConnected))(signal);
    }
};

// True for a listener of any kind, so a false result after the deletion means that nobody at all
// is connected to focusChanged.
bool focusWatched() { return SignalPeek::connected(qApp, QMetaMethod::fromSignal(&QApplication::focusChanged)); }

// A control of the page that notes, as it goes, whether the application still calls into
// the form being destroyed around it.
class WatchingEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    ~WatchingEdit() override
    {
        *connectedAtDestruction = focusWatched();
    }
    // Must point to a variable that outlives the edit, because the destructor writes through it
    // without a check.
    bool *connectedAtDestruction = nullptr;
};

} // namespace

TEST(KvxCustomViewForm, NoFocusHandlerRunsOnAFormBeingDestroyed)
{
    QWidget page;
    auto *view = new KvxCustomViewForm(nullptr, &page);
    auto *edit = new WatchingEdit(view->tbsMain);
    // Starts as true, so the test also fails if the edit's destructor never runs and nothing is
    // written.
    bool connected = true;
    edit->connectedAtDestruction = &connected;
    view->insertIntoPage(view->tbsMain, edit);
    page.show();
    // A control receives the focus only in an active window, hence the activation before
    // setFocus().
    page.activateWindow();
    edit->setFocus();
    QApplication::processEvents();
    // Proves that the form was listening beforehand; otherwise finding no connection at the end
    // would mean nothing.
    ASSERT_TRUE(focusWatched());
    // Child widgets are destroyed in the QWidget destructor, after the destructors of the derived
    // form classes. Losing the focused control changes the focus, so the form must have
    // disconnected by then or its handler would run on a half-destroyed object.
    delete view; // the focused control goes with it
    EXPECT_FALSE(connected);
}

TEST_F(KvxFormsTest, TheViewHasTheNamedComponentsAndToolbars)
{
    openView();
    EXPECT_FALSE(view->isWindow());
    EXPECT_EQ(view->geometry(), page.rect());
    for (const char *name : {"kvxMasterQuery", "kvxMasterSQL", "kvxMasterSource", "tbsMain", "tbsGrid", "pnlTitle",
                             "pnlGridSearch", "kvxDBGrid", "SaveDialog", "tlbMain", "tlbGrid", "actlMain"})
        EXPECT_NE(view->findChild<QObject *>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(view->kvxMasterSource->dataSet(), view->kvxMasterQuery);
    EXPECT_EQ(view->kvxDBGrid->dataSource(), view->kvxMasterSource);
    EXPECT_EQ(view->kvxMasterQuery->updateObject(), view->kvxMasterSQL);
    // Changes are held in the query until they are applied, which is why later tests look at both
    // the query and the table.
    EXPECT_TRUE(view->kvxMasterQuery->cachedUpdates());
    EXPECT_EQ(view->PageControl->pageCaption(view->tbsMain), u"Cadastro"_s);
    EXPECT_EQ(view->PageControl->pageCaption(view->tbsGrid), u"Lista"_s);
    EXPECT_FALSE(view->PageControl->tabsVisible());
    // A descendant's control sits between the title and the toolbar.
    EXPECT_GT(view->edtNome->y(), view->pnlTitle->y());
    EXPECT_LT(view->edtNome->y(), view->tlbMain->y());
    // Both values are in the coordinates of tbsMain, so equality puts the toolbar flush with the
    // lower edge of the page.
    EXPECT_EQ(view->tlbMain->geometry().bottom(), view->tbsMain->rect().bottom());

    const QString sep = u"-"_s;
    // toolbarItems() gives the object names in order with a dash for each separator. Hidden
    // buttons are included, as tbtExtra1 shows: it is listed here and found hidden below.
    EXPECT_EQ(KvxDBViewForm::toolbarItems(view->tlbMain),
              (QStringList{u"tbtExtra1"_s, u"tbtExtra2"_s, u"tbtSetQBE"_s,
                           u"tbtExecQBE"_s, u"tbtExtra3"_s, u"tbtExtra4"_s, sep,
                           u"tbtFirst"_s, u"tbtPrior"_s, u"tbtNext"_s,
                           u"tbtLast"_s, sep, u"tbtInsert"_s, u"tbtDelete"_s, sep,
                           u"tbtPost"_s, u"tbtCancel"_s, sep, u"tbtExtra5"_s,
                           u"tbtXLSExport"_s, u"tbtPreview"_s, u"tbtFormGrid"_s,
                           sep, u"tbtClose"_s}));
    EXPECT_EQ(KvxDBViewForm::toolbarItems(view->tlbGrid),
              (QStringList{u"tbtCustomColumn_TabLista"_s, sep, u"tbtExpandir_TabLista"_s,
                           u"tbtRetrair_TabLista"_s, u"tbtExtra1_TabLista"_s,
                           u"tbtExtra2_TabLista"_s, sep, u"tbtFirst_TabLista"_s,
                           u"tbtPrior_TabLista"_s, u"tbtNext_TabLista"_s,
                           u"tbtLast_TabLista"_s, sep, u"tbtInclui_TabLista"_s,
                           u"tbtExclui_TabLista"_s, sep, u"tbtPreview_TabLista"_s,
                           u"tbtHTMLExport_TabLista"_s, u"tbtXLSExport_TabLista"_s,
                           u"tbtFormGrid_TabLista"_s, u"tbtExtra3_TabLista"_s, sep,
                           u"tbtClose_TabLista"_s}));

    // Hidden: the placeholders that say so, the preview (its action is), the list's insert
    // and delete and the separator after them.
    for (const char *name : {"tbtExtra1", "tbtExtra2", "tbtPreview", "tbtExtra1_TabLista", "tbtExtra2_TabLista",
                             "tbtInclui_TabLista", "tbtExclui_TabLista", "sepGrid4", "tbtPreview_TabLista",
                             "tbtExtra3_TabLista"})
        EXPECT_TRUE(view->findChild<QWidget *>(QString::fromLatin1(name))->isHidden()) << name;
    for (const char *name : {"tbtExtra3", "tbtExtra4", "tbtExtra5", "tbtSetQBE", "tbtClose", "tbtCustomColumn_TabLista"})
        EXPECT_FALSE(view->findChild<QWidget *>(QString::fromLatin1(name))->isHidden()) << name;
    EXPECT_EQ(view->toolButton(u"tbtExtra4"_s)->toolTip(), u"Retrair"_s);
    // The button has a hint but no action, so its text is its own and not taken from an action.
    EXPECT_EQ(view->toolButton(u"tbtExtra4"_s)->action(), nullptr);
    EXPECT_EQ(view->toolButton(u"tbtCustomColumn_TabLista"_s)->toolTip(), u"Seletor de Campos"_s);
    EXPECT_EQ(view->toolButton(u"tbtCustomColumn_TabLista"_s)->action(), view->actCustomColumn);

    // A placeholder filled by a descendant shows its action.
    QAction extra(u"Renovar"_s);
    extra.setToolTip(u"Renovar os Dados"_s);
    KvxActionButton *b = view->toolButton(u"tbtExtra1_TabLista"_s);
    b->setAction(&extra);
    // The button was hidden on purpose and assigning an action does not have to reveal it, so the
    // descendant shows it explicitly.
    b->show();
    EXPECT_FALSE(b->isHidden());
    EXPECT_EQ(b->toolTip(), u"Renovar os Dados"_s);
    // From now on the button follows the action: hiding the action hides it, and showing the
    // action brings it back without another show().
    extra.setVisible(false);
    EXPECT_TRUE(b->isHidden());
    extra.setVisible(true);
    EXPECT_FALSE(b->isHidden());
}

TEST_F(KvxFormsTest, EveryActionHasItsCaptionAndHint)
{
    openView();
    struct Expected
    {
        const char *name;
        const char *caption;
        const char *hint;
    };
    // An empty caption is an expectation too: those actions are drawn by their icon alone, which
    // is why the loop requires an icon for all of them.
    const Expected actions[] = {
        {"actClose", "X", "Fechar"},
        {"actPreview", "Preview", "Visualização de impressão"},
        {"actFormGrid", "Formulário/Grid", "Alterna entre formulário/grid"},
        {"actMasterSetQBE", "", "Nova consulta"},
        {"actMasterExecQBE", "", "Executar consulta"},
        {"actMasterFirst", "", "Primeiro registro"},
        {"actMasterPrior", "", "Registro anterior"},
        {"actMasterNext", "", "Próximo registro"},
        {"actMasterLast", "", "Último registro"},
        {"actMasterInsert", "", "Novo registro"},
        {"actMasterDelete", "", "Apaga registro"},
        {"actMasterPost", "", "Salva registro"},
        {"actMasterCancel", "", "Cancela alterações"},
        {"actHTMLExport", "", ""},
        {"actXLSExport", "", ""},
        {"actExpandir", "", "Expandir"},
        {"actRetrair", "", "Retrair"},
        {"actCustomColumn", "", "Configurar colunas"},
    };
    for (const Expected &e : actions) {
        QAction *a = view->actlMain->action(QString::fromLatin1(e.name));
        // Stops at a missing name before the pointer is used, and the message tells which entry of
        // the table it was.
        ASSERT_NE(a, nullptr) << e.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(e.caption)) << e.name;
        EXPECT_EQ(a->statusTip(), QString::fromUtf8(e.hint)) << e.name;
        EXPECT_FALSE(a->icon().isNull()) << e.name;
    }
    EXPECT_FALSE(view->actPreview->isEnabled());
    // The action exists with its caption and hint but is hidden, which also hides the toolbar
    // buttons bound to it.
    EXPECT_FALSE(view->actPreview->isVisible());
}

TEST_F(KvxFormsTest, ShowingOpensEmptyInQBEModeWithPortugueseGridTexts)
{
    addSampleWorks();
    openView();
    EXPECT_EQ(view->shows, 1);
    EXPECT_TRUE(view->kvxMasterQuery->isActive());
    EXPECT_TRUE(view->kvxMasterQuery->QBEMode());
    // QBE mode works on an inserted blank row, so the dataset is in Insert state from the start.
    // The stored works do not appear: the record count is 1, not 4.
    EXPECT_EQ(view->kvxMasterQuery->state(), DataSetState::Insert);
    EXPECT_EQ(view->kvxMasterQuery->recordCount(), 1); // the blank example row
    EXPECT_EQ(view->kvxDBGrid->groupPanelText(),
              u"Arraste o cabeçalho de uma coluna para agrupar por esta coluna."_s);

    // Only the view's own showing counts, not its page coming back into view.
    page.hide();
    page.show();
    QApplication::processEvents();
    // Hiding and showing the parent makes the view reappear without being shown itself, and the
    // counter must stay at 1. The explicit hide() and show() that follow raise it to 2.
    EXPECT_EQ(view->shows, 1);
    view->hide();
    view->show();
    QApplication::processEvents();
    EXPECT_EQ(view->shows, 2);
}

TEST_F(KvxFormsTest, TheViewsAccessLevelGoesToTheMasterQuery)
{
    // Level 0 forces query-only and level 1 forces full access, each starting from the opposite
    // value. Level 2 leaves the query as it was, so it is tried with both values.
    const struct
    {
        int viewLevel;
        KvxQueryAccessLevel before;
        KvxQueryAccessLevel after;
    } cases[] = {
        {0, qtalFullAccess, qtalQueryOnly},
        {1, qtalQueryOnly, qtalFullAccess},
        {2, qtalQueryOnly, qtalQueryOnly},
        {2, qtalFullAccess, qtalFullAccess},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.viewLevel);
        view = new TWorksView(&page);
        // Both levels are set before the page is shown, and the query's level is checked after the
        // events of showing have run.
        view->kvxMasterQuery->SetKVXAccessLevel(c.before);
        view->SetAccessLevel(c.viewLevel);
        page.show();
        QApplication::processEvents();
        EXPECT_EQ(view->kvxMasterQuery->KVXAccessLevel(), c.after);
        delete view;
        // Hidden again so that page.show() in the next round is a real showing for the new view.
        page.hide();
    }
}

TEST_F(KvxFormsTest, ExecutingWithoutExamplesAsksOnlyWithTheWarningOption)
{
    addSampleWorks();
    openView();
    MessageRecorder rec;
    rec.setStrict();
    // Without the option every row comes, no question asked.
    trigger(view->actMasterExecQBE);
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_FALSE(view->kvxMasterQuery->QBEMode());
    EXPECT_EQ(view->kvxMasterQuery->recordCount(), 4);

    // The option is added to those already set, so the rest of the query's behaviour stays the
    // same for the second half of the test.
    view->kvxMasterQuery->SetKVXOptions(view->kvxMasterQuery->KVXOptions() | qtoWarningOnGetAllTable);
    // The first run left QBE mode, so the view has to go back to it before the query can be
    // executed again.
    trigger(view->actMasterSetQBE);
    ASSERT_TRUE(view->kvxMasterQuery->QBEMode());
    rec.answerNext(mrNo);
    trigger(view->actMasterExecQBE);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().at(0).kind, MessageKind::Confirmation);
    EXPECT_TRUE(rec.messages().at(0).text.startsWith(u"Todos os registros desta tabela serão recuperados."_s));
    // Answering No means that the query has not run: the view is still on its example row and can
    // be executed again at once.
    EXPECT_TRUE(view->kvxMasterQuery->QBEMode());
    rec.answerNext(mrYes);
    trigger(view->actMasterExecQBE);
    EXPECT_EQ(view->kvxMasterQuery->recordCount(), 4);
    EXPECT_FALSE(rec.unexpected()) << rec.summary().toStdString();
}

TEST_F(KvxFormsTest, ExecutingTakesTheTextStillBeingTyped)
{
    addSampleWorks();
    openView();
    view->edtNome->setFocus();
    view->edtNome->activateWindow();
    // Three lower-case letters find Creche, so the example matches without regard to case and
    // without the full name.
    QTest::keyClicks(view->edtNome, u"cre"_s);
    // The edit still holds the text; the action writes it into the example row first.
    trigger(view->actMasterExecQBE);
    EXPECT_EQ(view->kvxMasterQuery->recordCount(), 1);
    EXPECT_EQ(view->kvxMasterQuery->fieldByName(u"NM_OBRA"_s)->asString(), u"Creche"_s);
}

TEST_F(KvxFormsTest, NavigationWaitsForTheQueryToRun)
{
    addSampleWorks();
    openView();
    // Collects the names of the enabled actions after a refresh and sorts them, so the comparison
    // does not depend on their order in the list. The expected lists are sorted for the same
    // reason.
    const auto enabled = [this] {
        update();
        QStringList on;
        for (QAction *a : view->actlMain->actions())
            if (a->isEnabled())
                on << a->objectName();
        on.sort();
        return on;
    };
    // QBE mode: an example row to fill and run; nothing else to do with the rows.
    const QStringList always{u"actClose"_s, u"actCustomColumn"_s,
                             u"actHTMLExport"_s, u"actXLSExport"_s};
    QStringList qbe = always + QStringList{u"actMasterExecQBE"_s, u"actMasterInsert"_s};
    qbe.sort();
    EXPECT_EQ(enabled(), qbe);

    trigger(view->actMasterExecQBE);
    // The query has just run and stands on its first row, so First and Prior are missing while
    // Next and Last are present.
    QStringList browsing = always + QStringList{u"actFormGrid"_s,     u"actMasterSetQBE"_s,
                                                u"actMasterNext"_s,   u"actMasterLast"_s,
                                                u"actMasterInsert"_s, u"actMasterDelete"_s};
    browsing.sort();
    EXPECT_EQ(enabled(), browsing);
    trigger(view->actMasterLast);
    // Rows count from 0, so the last of four works is row 3 and Prior leads to row 2.
    EXPECT_EQ(view->kvxMasterQuery->currentRow(), 3);
    EXPECT_TRUE(view->actMasterFirst->isEnabled());
    EXPECT_FALSE(view->actMasterNext->isEnabled());
    trigger(view->actMasterPrior);
    EXPECT_EQ(view->kvxMasterQuery->currentRow(), 2);

    // Editing: only saving and cancelling (and the tools of the list).
    view->kvxMasterQuery->edit();
    QStringList editing = always + QStringList{u"actMasterPost"_s, u"actMasterCancel"_s};
    editing.sort();
    EXPECT_EQ(enabled(), editing);
    view->kvxMasterQuery->fieldByName(u"NM_OBRA"_s)->setAsString(u"Creche Municipal"_s);
    trigger(view->actMasterPost);
    // count() looks in the table, so this shows that saving went through to the database and did
    // not stop at the cached change.
    EXPECT_EQ(count(u"WHERE NM_OBRA = 'Creche Municipal'"_s), 1);

    // Nova consulta: back to QBE, navigation and switching pages off until the next run.
    trigger(view->actMasterSetQBE);
    // The same set as on opening: a new query returns the view to its first state, whatever was
    // done in between.
    EXPECT_EQ(enabled(), qbe);
    view->kvxMasterQuery->fieldByName(u"ID_BAIRRO"_s)->setAsString(u"centro"_s);
    trigger(view->actMasterExecQBE);
    // The example \"centro\" matches both works in Centro, again regardless of case.
    EXPECT_EQ(view->kvxMasterQuery->recordCount(), 2);
    EXPECT_TRUE(view->actFormGrid->isEnabled());
}

TEST_F(KvxFormsTest, DeleteAsksAndKeepsTheRowOnNo)
{
    addSampleWorks();
    openView();
    trigger(view->actMasterExecQBE);
    MessageRecorder rec;
    rec.setStrict();
    rec.answerNext(mrNo);
    trigger(view->actMasterDelete);
    ASSERT_EQ(rec.texts(), QStringList{u"Confirma exclusão do registro?"_s});
    EXPECT_EQ(rec.messages().at(0).kind, MessageKind::Confirmation);
    EXPECT_EQ(count(), 4);
    // The table and the query are checked separately, because a row could vanish from the screen
    // and still be stored.
    EXPECT_EQ(view->kvxMasterQuery->recordCount(), 4);

    rec.answerNext(mrYes);
    trigger(view->actMasterDelete);
    EXPECT_EQ(count(), 3);
    // The query stood on its first row after running, so the deleted work is Escola Municipal.
    EXPECT_EQ(count(u"WHERE NM_OBRA = 'Escola Municipal'"_s), 0);
    EXPECT_FALSE(rec.unexpected()) << rec.summary().toStdString();
}

TEST_F(KvxFormsTest, ADeleteTheDatabaseRefusesKeepsTheRow)
{
    addSampleWorks();
    db.executeCommitted(u"CREATE EXCEPTION E_OBRA_EM_USO 'Obra em uso'"_s);
    // The trigger raises the exception before any deletion from OBRA, so the database itself
    // refuses after the user has already said Yes.
    db.executeCommitted(u"CREATE TRIGGER OBRA_BD FOR OBRA ACTIVE BEFORE DELETE AS BEGIN EXCEPTION E_OBRA_EM_USO; END"_s);
    openView();
    trigger(view->actMasterExecQBE);
    MessageRecorder rec;
    rec.answerNext(mrYes);
    trigger(view->actMasterDelete);
    // Two messages in order: the question, answered Yes, and then the error from the database.
    ASSERT_EQ(rec.messages().size(), 2) << rec.summary().toStdString();
    EXPECT_EQ(rec.messages().at(1).kind, MessageKind::Error);
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(view->kvxMasterQuery->recordCount(), 4) << "the row is still in the table";
    // The refused deletion must also leave the cached updates; if it stayed, a later save would
    // send it again.
    EXPECT_FALSE(view->kvxMasterQuery->updatesPending());
}

TEST_F(KvxFormsTest, GridKeysFollowTheAccessLevel)
{
    // The first update makes the action states current before the key arrives, and the second lets
    // them follow what the key did.
    const auto key = [this](Qt::Key k) {
        update();
        QTest::keyClick(view->kvxDBGrid->view(), k);
        update();
    };
    // Level 0 makes the query read-only and level 1 gives full access, so the same keys are tried
    // under both.
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        // Both rounds share one database, so the table is emptied before the sample works are
        // inserted again.
        db.executeCommitted(u"DELETE FROM OBRA"_s);
        addSampleWorks();
        openView(level);
        // Called directly because actFormGrid is disabled in QBE mode; the list page is then
        // already showing when the query runs.
        view->FormGridClick();
        trigger(view->actMasterExecQBE);
        MessageRecorder rec;
        rec.setStrict();
        key(Qt::Key_End);
        EXPECT_EQ(view->kvxMasterQuery->currentRow(), 3);
        key(Qt::Key_Home);
        EXPECT_EQ(view->kvxMasterQuery->currentRow(), 0);
        if (level == 0) {
            // Inert: no question, no new row; and the record actions stay off.
            key(Qt::Key_Delete);
            key(Qt::Key_Insert);
            EXPECT_TRUE(rec.messages().isEmpty());
            EXPECT_EQ(view->kvxMasterQuery->state(), DataSetState::Browse);
            for (QAction *a : {view->actMasterInsert, view->actMasterDelete, view->actMasterPost, view->actMasterCancel})
                EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        } else {
            rec.answerNext(mrNo);
            key(Qt::Key_Delete);
            EXPECT_EQ(rec.texts(), QStringList{u"Confirma exclusão do registro?"_s});
            key(Qt::Key_Insert);
            EXPECT_EQ(view->kvxMasterQuery->state(), DataSetState::Insert);
            // Drops the row that Insert began, so the count below is four on this level as well.
            view->kvxMasterQuery->cancel();
        }
        EXPECT_EQ(count(), 4);
        EXPECT_FALSE(rec.unexpected()) << rec.summary().toStdString();
        delete view;
        page.hide();
    }
}

TEST_F(KvxFormsTest, FormGridSwitchesPagesAndTheListShowsTheRows)
{
    addSampleWorks();
    openView();
    trigger(view->actMasterExecQBE);
    EXPECT_EQ(view->PageControl->currentWidget(), view->tbsMain);
    trigger(view->actFormGrid);
    EXPECT_EQ(view->PageControl->currentWidget(), view->tbsGrid);
    EXPECT_EQ(rowsShown(*view), 4);
    // The same action leads back, choosing its direction from the page that is showing.
    trigger(view->actFormGrid);
    EXPECT_EQ(view->PageControl->currentWidget(), view->tbsMain);
}

TEST_F(KvxFormsTest, CloseGoesThroughTheHostsHandler)
{
    openView();
    int calls = 0;
    // calls and action are both needed: the count proves that the handler ran, and caNone keeps
    // the form alive, so the view pointer must still be set.
    view->setOnClose([&](KvxViewForm *, TCloseAction &action) {
        ++calls;
        action = caNone; // the host frees the page itself
    });
    trigger(view->actClose);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(view); // the silent abort, swallowed by the action
    // Without a handler the form's own close action applies, and this time the view is freed.
    view->setOnClose({});
    trigger(view->actClose);
    // The form is released by a deferred deletion, which is delivered here explicitly so that the
    // guarded pointer turns null before it is tested.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view);
}

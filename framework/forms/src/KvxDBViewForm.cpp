/*
 * Base for forms that edit one query on a main page and list the same rows in a grid on a second
 * page. The form starts in query by example: the user fills in an example row,
 * MasterExecQBEClick() stores it and runs the search, and the rows found can then be browsed,
 * edited or exported. Commands are actions shared by both toolbars, and actlMainUpdate() works out
 * their enabled states from the query and the grid's grouping. Some grid keys are caught and sent
 * through the same actions, so the same rules and questions apply to them.
 */
#include "kvx/KvxDBViewForm.h"

#include "kvx/KvxActionButton.h"
#include "kvx/KvxDBViewRules.h"
#include "kvx/KvxDataSource.h"
#include "kvx/KvxGuard.h"
#include "kvx/KvxQuery.h"
#include "kvx/KvxUpdateSQL.h"
#include "kvx/KvxdxDBGrid.h"
#include "kvx/Messages.h"

#include "vireo/ui/ActionList.h"
#include "vireo/ui/GridExport.h"
#include "vireo/ui/PageControl.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kvx {

KvxDBViewForm::KvxDBViewForm(QWidget *owner) : KvxCustomViewForm(owner) { build(); }

KvxDBViewForm::KvxDBViewForm(QWidget *owner, QWidget *parent) : KvxCustomViewForm(owner, parent) { build(); }

// The order matters: the action list takes imageList, the toolbars take the actions, and the grid
// takes kvxMasterSource. Each has to exist before the step that uses it.
void KvxDBViewForm::build()
{
    kvxMasterQuery = new KvxQuery(this);
    kvxMasterQuery->setObjectName(u"kvxMasterQuery"_s);
    kvxMasterSQL = new KvxUpdateSQL(this);
    kvxMasterSQL->setObjectName(u"kvxMasterSQL"_s);
    kvxMasterQuery->setCachedUpdates(true);
    kvxMasterQuery->setUpdateObject(kvxMasterSQL);
    kvxMasterQuery->SetKVXOptions(qtoAutoDatabaseName);
    kvxMasterSource = new KvxDataSource(this);
    kvxMasterSource->setObjectName(u"kvxMasterSource"_s);
    kvxMasterSource->setDataSet(kvxMasterQuery);

    imageList = actionImages(style());
    buildActions();
    buildMainPage();
    buildGridPage();

    SaveDialog = newSpreadsheetDialog(this);
}

QAction *KvxDBViewForm::newAction(const QString &name, const QString &caption, const QString &hint, int image)
{
    // The new action joins actlMain, so this can be called only after buildActions() has made that
    // list.
    return newAction(actlMain, name, caption, hint, image);
}

void KvxDBViewForm::buildActions()
{
    actlMain = newActionList(this, imageList);

    // Must come before the lines below, which use the action members at once: actPreview first,
    // then the others as their handlers are attached.
    newMasterActions(*this);

    // Descendants give the preview a handler and show it.
    actPreview->setEnabled(false);
    actPreview->setVisible(false);

    const auto on = [](QAction *action, std::function<void()> handler) { onTriggered(action, std::move(handler)); };
    on(actClose, [this] { CloseView(); });
    on(actFormGrid, [this] { FormGridClick(); });
    on(actMasterSetQBE, [this] { MasterSetQBEClick(); });
    on(actMasterExecQBE, [this] { MasterExecQBEClick(); });
    on(actMasterFirst, [this] { kvxMasterQuery->first(); });
    on(actMasterPrior, [this] { kvxMasterQuery->prior(); });
    on(actMasterNext, [this] { kvxMasterQuery->next(); });
    on(actMasterLast, [this] { kvxMasterQuery->last(); });
    on(actMasterInsert, [this] { kvxMasterQuery->insert(); });
    on(actMasterDelete, [this] { MasterDeleteClick(); });
    on(actMasterPost, [this] { kvxMasterQuery->post(); });
    on(actMasterCancel, [this] { kvxMasterQuery->cancel(); });
    on(actHTMLExport, [this] { HTMLExportClick(); });
    on(actXLSExport, [this] { XLSExportClick(); });
    on(actExpandir, [this] { kvxDBGrid->fullExpand(); });
    on(actRetrair, [this] { kvxDBGrid->fullCollapse(); });
    on(actCustomColumn, [this] { kvxDBGrid->showColumnChooser(); });

    // Set last, when the actions exist. The callback also reads kvxDBGrid, which buildGridPage()
    // makes only later, so the list must not be updated before build() has finished.
    actlMain->setOnUpdate([this] { actlMainUpdate(); });
}

void KvxDBViewForm::buildMainPage()
{
    PageControl->setTabText(PageControl->indexOf(tbsMain), u"Cadastro"_s);
    tlbMain = newToolbar(tbsMain, u"tlbMain"_s);
    // The toolbar is built from actlMain, which is why buildActions() runs before this page is
    // made.
    buildFormToolbar(tlbMain, actlMain);
    setPageToolbar(tbsMain, tlbMain);
}

void KvxDBViewForm::buildGridPage()
{
    tbsGrid = addPage(u"tbsGrid"_s, u"Lista"_s);
    pnlTitleGrid = createTitlePanel(tbsGrid, u"pnlTitleGrid"_s);
    insertIntoPage(tbsGrid, pnlTitleGrid);

    pnlGridSearch = new QFrame(tbsGrid);
    pnlGridSearch->setObjectName(u"pnlGridSearch"_s);
    auto *searchLayout = new QHBoxLayout(pnlGridSearch);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    insertIntoPage(tbsGrid, pnlGridSearch);

    kvxDBGrid = new KvxdxDBGrid(tbsGrid);
    kvxDBGrid->setObjectName(u"kvxDBGrid"_s);
    vireo::ui::DataGrid::Options options;
    options.groupPanel = true;
    options.footer = true;
    options.groupFooters = true;
    options.multiSort = true;
    options.columnMoving = true;
    options.columnSizing = true;
    options.inserting = true;
    options.deleting = true;
    options.confirmDelete = true;
    options.loadAllRows = true;
    options.cancelOnExit = true;
    kvxDBGrid->setOptions(options);
    kvxDBGrid->setDataSource(kvxMasterSource);
    // The handler sees the key before the grid acts on it; a result of true keeps the key from the
    // grid.
    kvxDBGrid->onKeyDown = [this](QKeyEvent *event) { return kvxDBGridKeyDown(event); };
    insertIntoPage(tbsGrid, kvxDBGrid, 1);

    tlbGrid = newToolbar(tbsGrid, u"tlbGrid"_s);
    QWidget *t = tlbGrid;
    addButton(t, u"tbtCustomColumn_TabLista"_s, actCustomColumn, true, u"Seletor de Campos"_s);
    addSeparator(t, u"sepGrid1"_s);
    addButton(t, u"tbtExpandir_TabLista"_s, actExpandir);
    addButton(t, u"tbtRetrair_TabLista"_s, actRetrair);
    // The Extra buttons have no action here, so this class gives them nothing to do.
    addButton(t, u"tbtExtra1_TabLista"_s, nullptr, false);
    addButton(t, u"tbtExtra2_TabLista"_s, nullptr, false);
    addSeparator(t, u"sepGrid2"_s);
    addButton(t, u"tbtFirst_TabLista"_s, actMasterFirst);
    addButton(t, u"tbtPrior_TabLista"_s, actMasterPrior);
    addButton(t, u"tbtNext_TabLista"_s, actMasterNext);
    addButton(t, u"tbtLast_TabLista"_s, actMasterLast);
    addSeparator(t, u"sepGrid3"_s);
    addButton(t, u"tbtInclui_TabLista"_s, actMasterInsert, false);
    addButton(t, u"tbtExclui_TabLista"_s, actMasterDelete, false);
    addSeparator(t, u"sepGrid4"_s, false);
    addButton(t, u"tbtPreview_TabLista"_s, actPreview);
    addButton(t, u"tbtHTMLExport_TabLista"_s, actHTMLExport);
    addButton(t, u"tbtXLSExport_TabLista"_s, actXLSExport);
    addButton(t, u"tbtFormGrid_TabLista"_s, actFormGrid);
    addButton(t, u"tbtExtra3_TabLista"_s, nullptr, false);
    addSeparator(t, u"sepGrid5"_s);
    addButton(t, u"tbtClose_TabLista"_s, actClose);
    setPageToolbar(tbsGrid, tlbGrid);
}

// The access level is put on the query before it enters query by example. The form does not open
// the query for browsing here; rows come once the user runs the search.
void KvxDBViewForm::kvxViewFormShow()
{
    setGridTexts(kvxDBGrid);
    applyAccessLevel(kvxMasterQuery, AccessLevel());
    kvxMasterQuery->SetQBE();
}

// Grouping is read from the grid because Expand and Collapse make sense only for a grouped list.
// Pairs share one rule, for example First with Prior and Post with Cancel. Close, the exports, the
// column chooser and the preview are not touched here.
void KvxDBViewForm::actlMainUpdate()
{
    const KvxDBViewRules rules(KvxDBViewRules::read(*kvxMasterQuery, kvxDBGrid->isGrouped()));
    actMasterFirst->setEnabled(rules.first);
    actMasterPrior->setEnabled(rules.first);
    actMasterNext->setEnabled(rules.next);
    actMasterLast->setEnabled(rules.next);
    actExpandir->setEnabled(rules.expand);
    actRetrair->setEnabled(rules.expand);
    actMasterInsert->setEnabled(rules.insert);
    actMasterDelete->setEnabled(rules.remove);
    actMasterPost->setEnabled(rules.post);
    actMasterCancel->setEnabled(rules.post);
    actMasterSetQBE->setEnabled(rules.setQBE);
    actMasterExecQBE->setEnabled(rules.execQBE);
    actFormGrid->setEnabled(rules.formGrid);
}

// Returns true when the key has been dealt with and false to leave it to the grid. The keypad flag
// is masked out, so Delete on the numeric keypad counts as plain Delete, while Ctrl+End or
// Shift+Home goes to the grid.
bool KvxDBViewForm::kvxDBGridKeyDown(QKeyEvent *event)
{
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const bool fullAccess = kvxMasterQuery->KVXAccessLevel() == qtalFullAccess;
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Insert:
        // Without full access the keys do nothing at all (nor the grid's own insert).
        if (fullAccess) {
            // trigger() does nothing on a disabled action, so the states must be current. Delete
            // on an empty query, for instance, finds actMasterDelete disabled and no question
            // appears. Going through the action also keeps the confirmation for deleting.
            actlMain->update();
            (event->key() == Qt::Key_Delete ? actMasterDelete : actMasterInsert)->trigger();
        }
        return true;
    case Qt::Key_End:
    case Qt::Key_Home:
        // Moving would post the row being edited (in QBE mode: the example row).
        if (!kvxMasterQuery->isActive() || kvxMasterQuery->isEditing())
            return false;
        // This move does not go through an action, so the guard is placed round it here.
        RunGuarded([&] { event->key() == Qt::Key_End ? kvxMasterQuery->last() : kvxMasterQuery->first(); });
        return true;
    default: return false;
    }
}

// Switches between the two pages. The grid is rearranged only on the way in, before its page is
// shown.
void KvxDBViewForm::FormGridClick()
{
    if (PageControl->currentWidget() == tbsGrid) {
        PageControl->setActivePage(tbsMain);
        return;
    }
    kvxDBGrid->rearrange();
    PageControl->setActivePage(tbsGrid);
}

void KvxDBViewForm::MasterSetQBEClick()
{
    // Closes an open cell editor first, so that it is not still holding a value of the old row
    // when the query changes mode.
    kvxDBGrid->closeEditor();
    kvxMasterQuery->SetQBE();
}

void KvxDBViewForm::MasterExecQBEClick()
{
    // Picks the title of the page in front, because a widget on the other page is not visible and
    // cannot take the focus. Moving the focus makes the field being edited lose it before the
    // search runs.
    QLabel *title = PageControl->currentWidget() == tbsGrid ? pnlTitleGrid : pnlTitle;
    if (title->isVisible())
        title->setFocus(Qt::OtherFocusReason);
    // Whatever has the focus, what was typed into the example row goes in.
    kvxMasterQuery->updateRecord();
    kvxMasterQuery->ExecQBE();
}

void KvxDBViewForm::MasterDeleteClick()
{
    if (ShowConfirmation(u"Confirma exclusão do registro?"_s) == mrYes)
        kvxMasterQuery->deleteRecord();
}

void KvxDBViewForm::HTMLExportClick() { exportGridHtml(*kvxDBGrid, pnlTitle->text()); }

void KvxDBViewForm::XLSExportClick() { exportGridSpreadsheet(*kvxDBGrid, SaveDialog); }

// Writes straight to the given file without asking for a name, unlike XLSExportClick(), which goes
// through SaveDialog.
void KvxDBViewForm::exportSpreadsheet(const QString &fileName)
{
    vireo::ui::GridExport::writeXlsx(kvxDBGrid->snapshot(), fileName);
}

} // namespace kvx

/*
 * Builds a form that shows a master query and its detail query side by side, with one set of
 * actions serving both. The constructors run build(), which makes the queries and sources, then
 * the actions, then the toolbars and grids that use them. While the grid page is in front, each
 * update of the action list notes which grid has the focus. That remembered name decides which
 * query or grid the shared handlers act on, and it feeds the rules that enable the actions. The
 * query by example belongs to the master, so its handlers skip that choice.
 */
#include "kvx/KvxDBDetailViewForm.h"

#include "kvx/KvxActionButton.h"
#include "kvx/KvxDBDetailViewRules.h"
#include "kvx/KvxDataSource.h"
#include "kvx/KvxGuard.h"
#include "kvx/KvxPrintDialog.h"
#include "kvx/KvxQuery.h"
#include "kvx/KvxUpdateSQL.h"
#include "kvx/KvxdxDBGrid.h"
#include "kvx/Messages.h"

#include "vireo/ui/ActionList.h"
#include "vireo/ui/GridPrinter.h"
#include "vireo/ui/PageControl.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPrinter>
#include <QSplitter>

using namespace Qt::StringLiterals;

namespace kvx {

namespace {

// Gives the master and detail queries the same set-up: cached updates, and an update object of
// their own rather than a shared one.
void setUpQuery(KvxQuery *query, KvxUpdateSQL *sql)
{
    query->setCachedUpdates(true);
    query->setUpdateObject(sql);
    query->SetKVXOptions(qtoAutoDatabaseName);
}

} // namespace

KvxDBDetailViewForm::KvxDBDetailViewForm(QWidget *owner) : KvxCustomViewForm(owner) { build(); }

KvxDBDetailViewForm::KvxDBDetailViewForm(QWidget *owner, QWidget *parent) : KvxCustomViewForm(owner, parent)
{
    build();
}

KvxDBDetailViewForm::~KvxDBDetailViewForm() = default;

// The order matters: sources need their query, the detail needs the master's source, actions need
// the image list, and toolbars and grids need the actions and sources.
void KvxDBDetailViewForm::build()
{
    kvxMasterQuery = new KvxQuery(this);
    kvxMasterQuery->setObjectName(u"kvxMasterQuery"_s);
    kvxMasterSQL = new KvxUpdateSQL(this);
    kvxMasterSQL->setObjectName(u"kvxMasterSQL"_s);
    setUpQuery(kvxMasterQuery, kvxMasterSQL);
    kvxMasterSource = new KvxDataSource(this);
    kvxMasterSource->setObjectName(u"kvxMasterSource"_s);
    kvxMasterSource->setDataSet(kvxMasterQuery);

    kvxDetailQuery = new KvxQuery(this);
    kvxDetailQuery->setObjectName(u"kvxDetailQuery"_s);
    kvxDetailSQL = new KvxUpdateSQL(this);
    kvxDetailSQL->setObjectName(u"kvxDetailSQL"_s);
    setUpQuery(kvxDetailQuery, kvxDetailSQL);
    // The detail query is tied to the master through the source made above, so the master block
    // has to come first.
    kvxDetailQuery->setMasterSource(kvxMasterSource);
    kvxDetailSource = new KvxDataSource(this);
    kvxDetailSource->setObjectName(u"kvxDetailSource"_s);
    kvxDetailSource->setDataSet(kvxDetailQuery);

    imageList = actionImages(style());
    // Both toolbars take their buttons from these actions, so the actions exist before either
    // toolbar is built.
    buildActions();

    PageControl->setTabText(PageControl->indexOf(tbsMain), u"Cadastro"_s);
    tlbMain = newToolbar(tbsMain, u"tlbMain"_s);
    buildFormToolbar(tlbMain, actlMain);
    setPageToolbar(tbsMain, tlbMain);
    buildGridPage();

    SaveDialog = newSpreadsheetDialog(this);
}

void KvxDBDetailViewForm::buildActions()
{
    actlMain = newActionList(this, imageList);

    // Runs before the rest of the method, which uses the action members straight away.
    // actGridPrint is not among them and is made separately below.
    newMasterActions(*this);
    actCustomColumn->setCheckable(true);
    actGridPrint = newAction(actlMain, u"actGridPrint"_s, u"Imprime"_s, u"Imprime"_s, imgPreview);

    // Descendants give the preview a handler and show it.
    actPreview->setEnabled(false);
    actPreview->setVisible(false);

    // The handlers ask for FocusedQuery() or FocusedGrid() when they run, not when they are
    // connected. One action can therefore serve the master at one click and the detail at the
    // next.
    const auto on = [](QAction *action, std::function<void()> handler) { onTriggered(action, std::move(handler)); };
    on(actClose, [this] { CloseView(); });
    on(actFormGrid, [this] { FormGridClick(); });
    on(actMasterSetQBE, [this] { MasterSetQBEClick(); });
    on(actMasterExecQBE, [this] { MasterExecQBEClick(); });
    on(actMasterFirst, [this] { FocusedQuery()->first(); });
    on(actMasterPrior, [this] { FocusedQuery()->prior(); });
    on(actMasterNext, [this] { FocusedQuery()->next(); });
    on(actMasterLast, [this] { FocusedQuery()->last(); });
    on(actMasterInsert, [this] { FocusedQuery()->insert(); });
    on(actMasterDelete, [this] { DeleteClick(); });
    on(actMasterPost, [this] { FocusedQuery()->post(); });
    on(actMasterCancel, [this] { FocusedQuery()->cancel(); });
    on(actHTMLExport, [this] { HTMLExportClick(); });
    on(actXLSExport, [this] { XLSExportClick(); });
    on(actExpandir, [this] { FocusedGrid()->fullExpand(); });
    on(actRetrair, [this] { FocusedGrid()->fullCollapse(); });
    on(actCustomColumn, [this] { CustomColumnClick(); });
    on(actGridPrint, [this] { GridPrintClick(); });

    actlMain->setOnUpdate([this] { actlMainUpdate(); });
}

// Makes both grids with the same options except multiSelect. The grid is created without a parent;
// the splitter becomes its parent and owner when buildGridPage() adds it.
KvxdxDBGrid *KvxDBDetailViewForm::newGrid(const QString &name, KvxDataSource *source, bool multiSelect)
{
    auto *grid = new KvxdxDBGrid;
    grid->setObjectName(name);
    vireo::ui::DataGrid::Options options;
    options.groupPanel = true;
    options.footer = true;
    options.groupFooters = true;
    options.multiSort = true;
    options.columnMoving = true;
    options.columnSizing = true;
    options.rowSelect = true;
    options.multiSelect = multiSelect;
    options.loadAllRows = true;
    options.cancelOnExit = true;
    options.autoExpandGroups = true;
    grid->setOptions(options);
    grid->setDataSource(source);
    // The toggle follows the chooser, also when the user closes the chooser's own window.
    connect(grid, &vireo::ui::DataGrid::columnChooserVisibilityChanged, this, [this](bool visible) {
        // Only hiding is handled here. Opening is left to CustomColumnClick(), which sets the
        // check mark from what the chooser really did.
        if (!visible)
            actCustomColumn->setChecked(false);
    });
    return grid;
}

void KvxDBDetailViewForm::buildGridPage()
{
    tbsGrid = addPage(u"tbsGrid"_s, u"Mestre"_s);
    pnlTitleGrid = createTitlePanel(tbsGrid, u"pnlTitleGrid"_s);
    insertIntoPage(tbsGrid, pnlTitleGrid);

    splGrid = new QSplitter(Qt::Horizontal, tbsGrid);
    splGrid->setObjectName(u"splGrid"_s);
    splGrid->setChildrenCollapsible(false);
    kvxDBMasterGrid = newGrid(u"kvxDBMasterGrid"_s, kvxMasterSource, false);
    // Only the detail grid allows several rows to be selected. DeleteClick() depends on that to
    // tell a deletion of some details from one of the whole master.
    kvxDBDetailGrid = newGrid(u"kvxDBDetailGrid"_s, kvxDetailSource, true);
    splGrid->addWidget(kvxDBMasterGrid);
    splGrid->addWidget(kvxDBDetailGrid);
    // The detail grid takes what the master leaves.
    splGrid->setStretchFactor(0, 0);
    splGrid->setStretchFactor(1, 1);
    insertIntoPage(tbsGrid, splGrid, 1);

    tlbGrid = newToolbar(tbsGrid, u"tlbGrid"_s);
    QWidget *t = tlbGrid;
    addButton(t, u"tbtExtra1_TabLista"_s, nullptr, false);
    addButton(t, u"tbtCustomColumn_TabLista"_s, actCustomColumn, true, u"Seletor de Campos"_s);
    addButton(t, u"tbtExpandir_TabLista"_s, actExpandir);
    addButton(t, u"tbtRetrair_TabLista"_s, actRetrair);
    addButton(t, u"tbtExtra2_TabLista"_s, nullptr, false);
    addButton(t, u"tbtFirst_TabLista"_s, actMasterFirst);
    addButton(t, u"tbtPrior_TabLista"_s, actMasterPrior);
    addButton(t, u"tbtNext_TabLista"_s, actMasterNext);
    addButton(t, u"tbtLast_TabLista"_s, actMasterLast);
    addButton(t, u"tbtInsert_TabLista"_s, actMasterInsert);
    addButton(t, u"tbtDelete_TabLista"_s, actMasterDelete);
    addButton(t, u"tbtPost_TabLista"_s, actMasterPost);
    addButton(t, u"tbtCancel_TabLista"_s, actMasterCancel);
    addButton(t, u"tbtXLSExport_TabLista"_s, actXLSExport);
    addButton(t, u"tbtGridPrint_TabLista"_s, actGridPrint);
    addButton(t, u"tbtFormGrid_TabLista"_s, actFormGrid);
    addButton(t, u"tbtClose_TabLista"_s, actClose);
    setPageToolbar(tbsGrid, tlbGrid);
}

// The access level is read when the form is shown, so a level set between construction and showing
// still counts. Master and detail get the same one.
void KvxDBDetailViewForm::kvxViewFormShow()
{
    setGridTexts(kvxDBMasterGrid);
    setGridTexts(kvxDBDetailGrid);
    applyAccessLevel(kvxMasterQuery, AccessLevel());
    applyAccessLevel(kvxDetailQuery, AccessLevel());
}

// Stores the name of the widget that has the focus, or of the grid around it. If the focus is
// nowhere or outside this form, as with a dialog open, the earlier name stays, so a command still
// goes to the grid the user was in.
void KvxDBDetailViewForm::rememberFocus()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        return;
    // The grid's rows are a view inside it: the grid is what has the focus.
    QWidget *named = focus;
    // Climbs from the focused widget towards the form and stops at the first grid. A click on a
    // row of the master grid focuses an inner view, yet the stored name becomes kvxDBMasterGrid.
    // With no grid on the way, the widget's own name is stored.
    for (QWidget *w = focus; w && w != this; w = w->parentWidget())
        if (qobject_cast<vireo::ui::DataGrid *>(w)) {
            named = w;
            break;
        }
    m_focusedName = named->objectName();
}

// Compares object names, so the name given to the master grid in buildGridPage() must stay the
// same as this one. Whatever else was stored counts as the detail.
bool KvxDBDetailViewForm::MasterFocused() const { return m_focusedName == u"kvxDBMasterGrid"_s; }

KvxQuery *KvxDBDetailViewForm::FocusedQuery() const { return MasterFocused() ? kvxMasterQuery : kvxDetailQuery; }

KvxdxDBGrid *KvxDBDetailViewForm::FocusedGrid() const { return MasterFocused() ? kvxDBMasterGrid : kvxDBDetailGrid; }

void KvxDBDetailViewForm::actlMainUpdate()
{
    // Focus is recorded only on the grid page. On another page the last recorded name stays in
    // force, so the shared actions keep their target.
    const bool gridPage = PageControl->currentWidget() == tbsGrid;
    if (gridPage)
        rememberFocus();
    // Both queries are read whichever has the focus, because some rules look at the two together:
    // insertion is allowed if either is in example mode, and leaving the main page needs both to
    // be out of editing.
    KvxDBDetailViewRules::State state;
    state.master = KvxDBViewRules::read(*kvxMasterQuery, kvxDBMasterGrid->isGrouped());
    state.detail = KvxDBViewRules::read(*kvxDetailQuery, kvxDBDetailGrid->isGrouped());
    state.masterFocused = MasterFocused();
    state.gridPage = gridPage;
    const KvxDBDetailViewRules rules(state);
    // One rule drives a pair of actions: what allows going to the first row also allows going to
    // the prior one, and the same holds for next and last.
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
    actGridPrint->setEnabled(rules.print);
    actXLSExport->setEnabled(rules.print);
    actHTMLExport->setEnabled(rules.print);
    // An open chooser can always be closed.
    actCustomColumn->setEnabled(rules.print || actCustomColumn->isChecked());
}

// Switches between the two pages. From a page other than the grid page it goes to the grid page.
void KvxDBDetailViewForm::FormGridClick()
{
    PageControl->setActivePage(PageControl->currentWidget() == tbsGrid ? tbsMain : tbsGrid);
}

void KvxDBDetailViewForm::MasterSetQBEClick()
{
    // The cell editor is closed before the query changes mode, so it is not left open over a row
    // from the earlier state.
    kvxDBMasterGrid->closeEditor();
    kvxMasterQuery->SetQBE();
}

// Runs the master's example in three steps that must keep their order: move the focus away from
// the field being edited, write pending input to the record, then execute. Executing first would
// search without the value typed last.
void KvxDBDetailViewForm::MasterExecQBEClick()
{
    QLabel *title = PageControl->currentWidget() == tbsGrid ? pnlTitleGrid : pnlTitle;
    // A hidden label cannot take the focus at once, so the move is skipped then and updateRecord()
    // below is left to collect the input.
    if (title->isVisible())
        title->setFocus(Qt::OtherFocusReason);
    kvxMasterQuery->updateRecord();
    kvxMasterQuery->ExecQBE();
}

// Decides from focus and selection whether the master or the details go, and asks a different
// question for each. With 4 detail rows, selecting all 4 asks about the master, while selecting 3
// asks about the detail. A focused master grid asks about the master whatever is selected in the
// detail.
void KvxDBDetailViewForm::DeleteClick()
{
    // Every row of the detail selected means the master itself; a single row is its own
    // selection, so it stays a detail.
    const int detailRows = kvxDetailQuery->isActive() ? kvxDetailQuery->recordCount() : 0;
    // An inactive detail query counts as 0 rows, which fails the first test, so an empty selection
    // is not mistaken for a full one.
    const bool allDetails = detailRows > 1 && int(kvxDBDetailGrid->selectedRows().size()) == detailRows;
    if (MasterFocused() || allDetails) {
        if (ShowConfirmation(u"Confirma a exclusão do mestre?"_s) == mrYes)
            kvxMasterQuery->deleteRecord();
        return;
    }
    if (ShowConfirmation(u"Confirma a exclusão do detalhe?"_s) == mrYes) {
        // The grid has its own confirmation option. It is switched off through a changed copy of
        // the options so that the user is not asked twice, and the former value is put back after
        // the deletion.
        vireo::ui::DataGrid::Options options = kvxDBDetailGrid->options();
        const bool confirm = options.confirmDelete;
        options.confirmDelete = false; // asked above
        kvxDBDetailGrid->setOptions(options);
        kvxDBDetailGrid->deleteSelection();
        options.confirmDelete = confirm;
        kvxDBDetailGrid->setOptions(options);
    }
}

QPageLayout KvxDBDetailViewForm::GridPageLayout()
{
    // The margins are half an inch each. On portrait Letter, 215.9 by 279.4 mm, that leaves 190.5
    // by 254 mm for the grid.
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(12.7, 12.7, 12.7, 12.7),
                       QPageLayout::Millimeter);
}

// The printer works from a snapshot of the grid and is returned by value. The title comes from the
// grid page's panel, whichever of the two grids is printed.
vireo::ui::GridPrinter KvxDBDetailViewForm::printerFor(const KvxdxDBGrid &grid) const
{
    vireo::ui::GridPrinter printer(grid.snapshot());
    printer.setPageLayout(GridPageLayout());
    printer.setBandHeight(6.35);
    printer.setGridLines(true);
    printer.setPageHeader({QString(), pnlTitleGrid->text(), QString()});
    printer.setPageFooter({QString(), QString(), u"[Página # de #]"_s});
    return printer;
}

void KvxDBDetailViewForm::GridPrintClick()
{
    if (ShowConfirmation(u"Confirma a impressão da planilha?"_s) != mrYes)
        return;
    // The grid is chosen and captured before the printer dialog opens, so the focus moving to that
    // dialog cannot change what is printed.
    const vireo::ui::GridPrinter printer = printerFor(*FocusedGrid());
    QPrinter device(QPrinter::HighResolution);
    // The device gets the grid's page layout before the dialog opens; declining the dialog prints
    // nothing.
    device.setPageLayout(printer.pageLayout());
    if (ChoosePrinter(device, this))
        printer.print(device);
}

// Goes by whether the chooser is visible, not by the action's check mark, because triggering a
// checkable action has already flipped the mark.
void KvxDBDetailViewForm::CustomColumnClick()
{
    KvxdxDBGrid *grid = FocusedGrid();
    if (grid->isColumnChooserVisible()) {
        grid->hideColumnChooser();
        actCustomColumn->setChecked(false);
    } else {
        grid->showColumnChooser();
        // Reads the visibility back rather than assuming success, so the mark stays off if the
        // chooser did not open.
        actCustomColumn->setChecked(grid->isColumnChooserVisible());
    }
}

void KvxDBDetailViewForm::HTMLExportClick() { exportGridHtml(*FocusedGrid(), pnlTitleGrid->text()); }

void KvxDBDetailViewForm::XLSExportClick() { exportGridSpreadsheet(*FocusedGrid(), SaveDialog); }

} // namespace kvx

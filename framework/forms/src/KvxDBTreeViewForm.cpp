/*
 * Shows and edits hierarchical records through one query: a tree beside a field panel on the main
 * page, and the same rows as a flat grid on a second page. build() makes the query, the actions
 * and both pages, in that order, because each step uses objects from the one before. Both adding
 * commands store a parent value in m_parentValue and then call insert(); the new-record handler
 * reads it back and writes it into the new row. actlMainUpdate() derives the enabled states from
 * the query's state, while OpenMaster() opens the query when the form is shown and again when a
 * command finds it closed.
 */
#include "kvx/KvxDBTreeViewForm.h"

#include "kvx/KvxDBTreeViewRules.h"
#include "kvx/KvxDataSource.h"
#include "kvx/KvxGuard.h"
#include "kvx/KvxQuery.h"
#include "kvx/KvxStoredProc.h"
#include "kvx/KvxUpdateSQL.h"
#include "kvx/KvxdxDBGrid.h"
#include "kvx/KvxdxDBTreeList.h"
#include "kvx/Messages.h"

#include "vireo/ui/ActionList.h"
#include "vireo/ui/PageControl.h"

#include <QAction>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QSplitter>

using namespace Qt::StringLiterals;

namespace kvx {

KvxDBTreeViewForm::KvxDBTreeViewForm(QWidget *owner) : KvxCustomViewForm(owner) { build(); }

KvxDBTreeViewForm::KvxDBTreeViewForm(QWidget *owner, QWidget *parent) : KvxCustomViewForm(owner, parent)
{
    build();
}

// The order matters: buildActions() passes imageList to the action list, and both page builders
// use the actions for their toolbars and kvxMasterSource for their data controls. Code that uses
// any of these members has to run after build().
void KvxDBTreeViewForm::build()
{
    kvxMasterQuery = new KvxQuery(this);
    kvxMasterQuery->setObjectName(u"kvxMasterQuery"_s);
    kvxMasterSQL = new KvxUpdateSQL(this);
    kvxMasterSQL->setObjectName(u"kvxMasterSQL"_s);
    kvxMasterQuery->setCachedUpdates(true);
    kvxMasterQuery->setUpdateObject(kvxMasterSQL);
    kvxMasterQuery->SetKVXOptions(qtoAutoDatabaseName);
    // The procedure gets no name here. The new-record handler asks for a key only once a name and
    // the tree's key field are both set; until then a new row's key is left alone.
    kvxKeyProc = new KvxStoredProc(this);
    kvxKeyProc->setObjectName(u"kvxKeyProc"_s);
    kvxMasterQuery->SetAutoKeyStoredProc(kvxKeyProc);
    // insert() sets no field values itself; key and parent are filled in by this handler, which
    // finds the parent in m_parentValue.
    kvxMasterQuery->onNewRecord = [this](vireo::db::DataSet &ds) { kvxMasterQueryNewRecord(ds); };
    kvxMasterSource = new KvxDataSource(this);
    kvxMasterSource->setObjectName(u"kvxMasterSource"_s);
    kvxMasterSource->setDataSet(kvxMasterQuery);

    imageList = actionImages(style());
    buildActions();
    buildMainPage();
    buildGridPage();
    SaveDialog = newSpreadsheetDialog(this);
}

void KvxDBTreeViewForm::buildActions()
{
    actlMain = newActionList(this, imageList);
    using SA = StandardAction;
    actClose = newStandardAction(actlMain, SA::Close);
    actPreview = newStandardAction(actlMain, SA::Preview);
    actFormGrid = newStandardAction(actlMain, SA::FormGrid);
    actMasterDelete = newStandardAction(actlMain, SA::Delete);
    actMasterPost = newStandardAction(actlMain, SA::Post);
    actMasterCancel = newStandardAction(actlMain, SA::Cancel);
    actHTMLExport = newStandardAction(actlMain, SA::HTMLExport);
    actXLSExport = newStandardAction(actlMain, SA::XLSExport);
    actMasterFirst = newStandardAction(actlMain, SA::First);
    actMasterPrior = newStandardAction(actlMain, SA::Prior);
    actMasterNext = newStandardAction(actlMain, SA::Next);
    actMasterLast = newStandardAction(actlMain, SA::Last);
    actAdd = newAction(actlMain, u"actAdd"_s, QString(), u"Inclui registro"_s, imgInsert);
    actAddChild = newAction(actlMain, u"actAddChild"_s, QString(), u"Incluir registro filho"_s, imgExpandir);
    actFullCollapse = newAction(actlMain, u"actFullCollapse"_s, QString(), u"Reduz"_s, imgRetrair);
    actFullExpand = newAction(actlMain, u"actFullExpand"_s, QString(), u"Expande"_s, imgExpandir);
    // The preview has no handler in this class, and actlMainUpdate() does not touch it, so it
    // stays hidden and disabled until other code changes that.
    actPreview->setEnabled(false);
    actPreview->setVisible(false);

    const auto on = [](QAction *action, std::function<void()> handler) { onTriggered(action, std::move(handler)); };
    on(actClose, [this] { CloseView(); });
    on(actFormGrid, [this] { FormGridClick(); });
    on(actMasterDelete, [this] { DeleteClick(); });
    on(actMasterPost, [this] { kvxMasterQuery->post(); });
    on(actMasterCancel, [this] { kvxMasterQuery->cancel(); });
    on(actHTMLExport, [this] { HTMLExportClick(); });
    on(actXLSExport, [this] { XLSExportClick(); });
    on(actAdd, [this] { AddClick(); });
    on(actAddChild, [this] { AddChildClick(); });
    on(actFullCollapse, [this] {
        OpenMaster();
        kvxDBTreeList->fullCollapse();
    });
    on(actFullExpand, [this] {
        OpenMaster();
        kvxDBTreeList->fullExpand();
    });
    on(actMasterFirst, [this] { kvxMasterQuery->first(); });
    on(actMasterPrior, [this] { kvxMasterQuery->prior(); });
    on(actMasterNext, [this] { kvxMasterQuery->next(); });
    on(actMasterLast, [this] { kvxMasterQuery->last(); });
    actlMain->setOnUpdate([this] { actlMainUpdate(); });
}

void KvxDBTreeViewForm::buildMainPage()
{
    PageControl->setTabText(PageControl->indexOf(tbsMain), u"Cadastro"_s);
    splTree = new QSplitter(Qt::Horizontal, tbsMain);
    splTree->setObjectName(u"splTree"_s);
    // Without this the user could drag the divider until the tree or the field panel vanished.
    splTree->setChildrenCollapsible(false);
    // Made without a parent, as is pnlFields below: addWidget() puts both into splTree, which then
    // owns them.
    kvxDBTreeList = new KvxdxDBTreeList;
    kvxDBTreeList->setObjectName(u"kvxDBTreeList"_s);
    kvxDBTreeList->setHeaderHidden(true);
    kvxDBTreeList->setDataSource(kvxMasterSource);
    pnlFields = new QFrame;
    pnlFields->setObjectName(u"pnlFields"_s);
    new QFormLayout(pnlFields);
    splTree->addWidget(kvxDBTreeList);
    splTree->addWidget(pnlFields);
    // Stretch 0 against 1 gives extra width to the fields: when the form grows by 200 pixels, the
    // tree keeps its width and pnlFields takes the 200.
    splTree->setStretchFactor(0, 0);
    splTree->setStretchFactor(1, 1);
    insertIntoPage(tbsMain, splTree, 1);

    tlbMain = newToolbar(tbsMain, u"tlbMain"_s);
    QWidget *t = tlbMain;
    addButton(t, u"tbtAdd"_s, actAdd);
    addButton(t, u"tbtAddChild"_s, actAddChild);
    addButton(t, u"tbtDelete"_s, actMasterDelete);
    addButton(t, u"tbtPost"_s, actMasterPost);
    addButton(t, u"tbtCancel"_s, actMasterCancel);
    addButton(t, u"tbtFullCollapse"_s, actFullCollapse);
    addButton(t, u"tbtFullExpand"_s, actFullExpand);
    addButton(t, u"tbtPreview"_s, actPreview);
    addButton(t, u"tbtFormGrid"_s, actFormGrid);
    addButton(t, u"tbtClose"_s, actClose);
    setPageToolbar(tbsMain, tlbMain);
}

void KvxDBTreeViewForm::buildGridPage()
{
    tbsGrid = addPage(u"tbsGrid"_s, u"Lista"_s);
    pnlTitleGrid = createTitlePanel(tbsGrid, u"pnlTitleGrid"_s);
    insertIntoPage(tbsGrid, pnlTitleGrid);
    kvxDBGrid = new KvxdxDBGrid(tbsGrid);
    kvxDBGrid->setObjectName(u"kvxDBGrid"_s);
    vireo::ui::DataGrid::Options options;
    options.groupPanel = true;
    options.footer = true;
    options.loadAllRows = true;
    options.autoExpandGroups = true;
    kvxDBGrid->setOptions(options);
    // The grid reads the same source as the tree, so both work on one query and one current row.
    // The First, Prior, Next and Last actions move that query, not the grid.
    kvxDBGrid->setDataSource(kvxMasterSource);
    insertIntoPage(tbsGrid, kvxDBGrid, 1);

    tlbGrid = newToolbar(tbsGrid, u"tlbGrid"_s);
    QWidget *t = tlbGrid;
    addButton(t, u"tbtFirst_TabLista"_s, actMasterFirst);
    addButton(t, u"tbtPrior_TabLista"_s, actMasterPrior);
    addButton(t, u"tbtNext_TabLista"_s, actMasterNext);
    addButton(t, u"tbtLast_TabLista"_s, actMasterLast);
    addButton(t, u"tbtPreview_TabLista"_s, actPreview);
    addButton(t, u"tbtHTMLExport_TabLista"_s, actHTMLExport);
    addButton(t, u"tbtXLSExport_TabLista"_s, actXLSExport);
    addButton(t, u"tbtFormGrid_TabLista"_s, actFormGrid);
    addButton(t, u"tbtClose_TabLista"_s, actClose);
    setPageToolbar(tbsGrid, tlbGrid);
}

// The access level goes onto the query before it is opened, so the rows never appear under a level
// that has not been applied yet.
void KvxDBTreeViewForm::kvxViewFormShow()
{
    kvxDBGrid->setGroupPanelText(u"Arraste o cabeçalho de uma coluna para agrupar por esta coluna."_s);
    applyAccessLevel(kvxMasterQuery, AccessLevel());
    OpenMaster();
}

// Does nothing when the query is already open or has no SQL, so commands can call it freely and a
// form without a statement can still be shown.
void KvxDBTreeViewForm::OpenMaster()
{
    if (!kvxMasterQuery->isActive() && !kvxMasterQuery->sql().isEmpty())
        kvxMasterQuery->open();
}

// Translates the query's state into enabled actions. Prior shares the rule of First, Next that of
// Last, and Cancel that of Post. With a closed query only actFormGrid is enabled among the actions
// set here, because its rule asks just that no row is being edited.
void KvxDBTreeViewForm::actlMainUpdate()
{
    // Grouping is passed as false because the tree rules do not look at it.
    const KvxDBTreeViewRules rules(KvxDBViewRules::read(*kvxMasterQuery, false));
    actAdd->setEnabled(rules.add);
    actAddChild->setEnabled(rules.add);
    actFullCollapse->setEnabled(rules.tree);
    actFullExpand->setEnabled(rules.tree);
    actMasterDelete->setEnabled(rules.remove);
    actMasterPost->setEnabled(rules.post);
    actMasterCancel->setEnabled(rules.post);
    actFormGrid->setEnabled(rules.formGrid);
    actMasterFirst->setEnabled(rules.first);
    actMasterPrior->setEnabled(rules.first);
    actMasterNext->setEnabled(rules.next);
    actMasterLast->setEnabled(rules.next);
}

// Reads from the query's current row, not from the tree control. A missing field name, a closed
// query or an empty one gives an empty string, which the new-record handler takes as "no parent".
QString KvxDBTreeViewForm::focusedField(const QString &name) const
{
    if (name.isEmpty() || !kvxMasterQuery->isActive() || kvxMasterQuery->isEmpty())
        return QString();
    return kvxMasterQuery->fieldByName(name)->asString();
}

void KvxDBTreeViewForm::AddClick()
{
    OpenMaster();
    // A sibling of the focused row: a root beside a root, under the same parent beside a
    // child (whatever was remembered before).
    m_parentValue = focusedField(kvxDBTreeList->parentField());
    // The parent is read before this call because insert() makes the new row the current one. If
    // the focused row has key 7 and parent 3, the new row gets parent 3.
    kvxMasterQuery->insert();
}

// Takes the focused row's own key as the parent: from a row with key 7 and parent 3, the new row
// gets parent 7. In an empty table there is no such key, so the new row gets no parent and becomes
// a root.
void KvxDBTreeViewForm::AddChildClick()
{
    OpenMaster();
    m_parentValue = focusedField(kvxDBTreeList->keyField());
    kvxMasterQuery->insert();
}

void KvxDBTreeViewForm::kvxMasterQueryNewRecord(vireo::db::DataSet &ds)
{
    // An example row of a query by example is no row of the tree.
    if (kvxMasterQuery->QBEMode() || kvxMasterQuery->QBEBusy())
        return;
    const QString &keyField = kvxDBTreeList->keyField();
    // Both conditions are needed: without a key field there is nowhere to put the value, and
    // without a procedure name there is nothing to ask for it.
    if (!keyField.isEmpty() && !kvxKeyProc->storedProcName().isEmpty())
        ds.fieldByName(keyField)->setAsString(kvxMasterQuery->GetKeyFieldValue(ds));
    const QString &parentField = kvxDBTreeList->parentField();
    // An empty m_parentValue leaves the parent field as it is instead of writing an empty text
    // into it; that is how a root is added.
    if (!parentField.isEmpty() && !m_parentValue.isEmpty())
        ds.fieldByName(parentField)->setAsString(m_parentValue);
}

void KvxDBTreeViewForm::DeleteClick()
{
    // Any answer other than mrYes, closing the question included, keeps the row.
    if (ShowConfirmation(u"Confirma exclusão do registro?"_s) != mrYes)
        return;
    // A node with children the database keeps stays in the tree (the query takes back a
    // refused delete).
    kvxMasterQuery->deleteRecord();
}

// Switches between the two pages. The query is opened first because this action is also enabled
// while it is closed, and the grid is rearranged before its page comes to the front.
void KvxDBTreeViewForm::FormGridClick()
{
    OpenMaster();
    if (PageControl->currentWidget() == tbsGrid) {
        PageControl->setActivePage(tbsMain);
        return;
    }
    kvxDBGrid->rearrange();
    PageControl->setActivePage(tbsGrid);
}

void KvxDBTreeViewForm::HTMLExportClick() { exportGridHtml(*kvxDBGrid, pnlTitleGrid->text()); }

void KvxDBTreeViewForm::XLSExportClick() { exportGridSpreadsheet(*kvxDBGrid, SaveDialog); }

} // namespace kvx

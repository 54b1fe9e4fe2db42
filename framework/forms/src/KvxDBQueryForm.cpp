/*
 * Builds a search form around one query: a panel for the search fields, a thin strip and a result
 * grid. Showing the form puts the query in example mode, the user fills in the example, and
 * ExecQBEClick() collects the input and runs it. After that the moving and preview actions come
 * into play, and SetQBEClick() starts another search. The action list's update reads the query's
 * state and switches actions and search panel to match.
 */
#include "kvx/KvxDBQueryForm.h"

#include "kvx/KvxDBQueryRules.h"
#include "kvx/KvxGuard.h"
#include "kvx/KvxQuery.h"
#include "kvx/KvxdxDBGrid.h"

#include "vireo/ui/ActionList.h"
#include "vireo/ui/PageControl.h"

#include <QAction>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace kvx {

KvxDBQueryForm::KvxDBQueryForm(QWidget *owner) : KvxCustomViewForm(owner) { build(); }

KvxDBQueryForm::KvxDBQueryForm(QWidget *owner, QWidget *parent) : KvxCustomViewForm(owner, parent) { build(); }

// Actions are made before the toolbar that shows them, and the strip, panel and grid are put into
// the page in the order they are created.
void KvxDBQueryForm::build()
{
    kvxQuery = new KvxQuery(this);
    kvxQuery->setObjectName(u"kvxQuery"_s);

    // The icon list must be filled before the action list is made, since the action list receives
    // it.
    imageList = actionImages(style());
    actlMain = newActionList(this, imageList);
    using SA = StandardAction;
    actClose = newStandardAction(actlMain, SA::Close);
    actPreview = newStandardAction(actlMain, SA::Preview);
    actMasterSetQBE = newStandardAction(actlMain, SA::SetQBE);
    actMasterExecQBE = newStandardAction(actlMain, SA::ExecQBE);
    actMasterFirst = newStandardAction(actlMain, SA::First);
    actMasterPrior = newStandardAction(actlMain, SA::Prior);
    actMasterNext = newStandardAction(actlMain, SA::Next);
    actMasterLast = newStandardAction(actlMain, SA::Last);
    actHTMLExport = newStandardAction(actlMain, SA::HTMLExport);
    actXLSExport = newStandardAction(actlMain, SA::XLSExport);
    // Only the visibility is set here. Whether the preview is enabled is decided in
    // actlMainUpdate(), so a descendant that shows the action gets the right state.
    actPreview->setVisible(false);

    const auto on = [](QAction *action, std::function<void()> handler) { onTriggered(action, std::move(handler)); };
    on(actClose, [this] { CloseView(); });
    on(actMasterSetQBE, [this] { SetQBEClick(); });
    on(actMasterExecQBE, [this] { ExecQBEClick(); });
    on(actMasterFirst, [this] { kvxQuery->first(); });
    on(actMasterPrior, [this] { kvxQuery->prior(); });
    on(actMasterNext, [this] { kvxQuery->next(); });
    on(actMasterLast, [this] { kvxQuery->last(); });
    on(actHTMLExport, [this] { HTMLExportClick(); });
    on(actXLSExport, [this] { XLSExportClick(); });
    // Enabled states are not set while building; they come from this callback, which reads the
    // query afresh each time it runs.
    actlMain->setOnUpdate([this] { actlMainUpdate(); });

    PageControl->setTabText(PageControl->indexOf(tbsMain), u"Consulta"_s);
    pnlQuery = new QFrame(tbsMain);
    pnlQuery->setObjectName(u"pnlQuery"_s);
    pnlQuery->setFixedHeight(QueryPanelHeight);
    pnlQuery->setFrameShape(QFrame::StyledPanel);
    insertIntoPage(tbsMain, pnlQuery);
    pnlStrip = new QFrame(tbsMain);
    pnlStrip->setObjectName(u"pnlStrip"_s);
    pnlStrip->setFixedHeight(4);
    // It takes the focus so that leaving a search field for it writes what was typed.
    pnlStrip->setFocusPolicy(Qt::ClickFocus);
    insertIntoPage(tbsMain, pnlStrip);

    kvxDBGrid = new KvxdxDBGrid(tbsMain);
    kvxDBGrid->setObjectName(u"kvxDBGrid"_s);
    vireo::ui::DataGrid::Options options;
    options.groupPanel = true;
    options.footer = true;
    options.groupFooters = true;
    options.multiSort = true;
    options.editing = true;
    options.loadAllRows = true;
    options.autoExpandGroups = true;
    kvxDBGrid->setOptions(options);
    insertIntoPage(tbsMain, kvxDBGrid, 1);

    tlbMain = newToolbar(tbsMain, u"tlbMain"_s);
    QWidget *t = tlbMain;
    addButton(t, u"tbtSetQBE"_s, actMasterSetQBE);
    addButton(t, u"tbtExecQBE"_s, actMasterExecQBE);
    addButton(t, u"tbtFirst"_s, actMasterFirst);
    addButton(t, u"tbtPrior"_s, actMasterPrior);
    addButton(t, u"tbtNext"_s, actMasterNext);
    addButton(t, u"tbtLast"_s, actMasterLast);
    addButton(t, u"tbtPreview"_s, actPreview);
    addButton(t, u"tbtHTMLExport"_s, actHTMLExport);
    addButton(t, u"tbtXLSExport"_s, actXLSExport);
    addButton(t, u"tbtClose"_s, actClose);
    setPageToolbar(tbsMain, tlbMain);

    SaveDialog = newSpreadsheetDialog(this);
}

// The access level goes to the query before it enters example mode, so the form opens ready for a
// search under the right level.
void KvxDBQueryForm::kvxViewFormShow()
{
    setGridTexts(kvxDBGrid);
    applyAccessLevel(kvxQuery, AccessLevel());
    kvxQuery->SetQBE();
}

// The query state and the grid's grouping go through KvxDBQueryRules. In example mode the search
// panel and the execute action are on while moving and preview are off; once the example has run,
// this turns round.
void KvxDBQueryForm::actlMainUpdate()
{
    const KvxDBQueryRules rules(KvxDBViewRules::read(*kvxQuery, kvxDBGrid->isGrouped()));
    actMasterFirst->setEnabled(rules.first);
    actMasterPrior->setEnabled(rules.first);
    actMasterNext->setEnabled(rules.next);
    actMasterLast->setEnabled(rules.next);
    actMasterSetQBE->setEnabled(rules.setQBE);
    actMasterExecQBE->setEnabled(rules.execQBE);
    actPreview->setEnabled(rules.preview);
    // Disabling the panel disables the fields inside it, so search values can be typed only in
    // example mode.
    pnlQuery->setEnabled(rules.queryPanel);
}

void KvxDBQueryForm::SetQBEClick()
{
    // Closes an open cell editor before the query leaves its present state, so that no editor
    // stays behind on a result row.
    kvxDBGrid->closeEditor();
    kvxQuery->SetQBE();
}

// The input must reach the example row before the search runs. Moving the focus makes the field
// being edited write its value, updateRecord() collects what is still pending, and only then does
// ExecQBE() run.
void KvxDBQueryForm::ExecQBEClick()
{
    // The strip can take the focus only while visible; when it is hidden, updateRecord() does the
    // collecting alone.
    if (pnlStrip->isVisible())
        pnlStrip->setFocus(Qt::OtherFocusReason);
    // Whatever has the focus, what was typed into the example row goes in.
    kvxQuery->updateRecord();
    kvxQuery->ExecQBE();
}

// Both exports take the grid rather than the query; this one also passes the form's title text.
void KvxDBQueryForm::HTMLExportClick() { exportGridHtml(*kvxDBGrid, pnlTitle->text()); }

void KvxDBQueryForm::XLSExportClick() { exportGridSpreadsheet(*kvxDBGrid, SaveDialog); }

void KvxDBQueryForm::InsertClick() { kvxQuery->insert(); }

void KvxDBQueryForm::DeleteClick() { kvxQuery->deleteRecord(); }

void KvxDBQueryForm::PostClick() { kvxQuery->post(); }

void KvxDBQueryForm::CancelClick() { kvxQuery->cancel(); }

} // namespace kvx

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
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kvx {

KvxDBViewForm::KvxDBViewForm(QWidget *owner) : KvxCustomViewForm(owner) { build(); }

KvxDBViewForm::KvxDBViewForm(QWidget *owner, QWidget *parent) : KvxCustomViewForm(owner, parent) { build(); }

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

    SaveDialog = new QFileDialog(this);
    SaveDialog->setObjectName(u"SaveDialog"_s);
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog->setFileMode(QFileDialog::AnyFile);
    // The platform writes Office Open XML workbooks: the name says so, so that spreadsheet
    // programs open the file without a warning about its format.
    SaveDialog->setDefaultSuffix(u"xlsx"_s);
    SaveDialog->setNameFilter(u"Microsoft Excel (*.xlsx)"_s);
}

QAction *KvxDBViewForm::newAction(const QString &name, const QString &caption, const QString &hint, int image)
{
    return newAction(actlMain, name, caption, hint, image);
}

void KvxDBViewForm::buildActions()
{
    actlMain = new vireo::ui::ActionList(this);
    actlMain->setObjectName(u"actlMain"_s);
    actlMain->setImages(imageList);

    actClose = newAction(u"actClose"_s, u"X"_s, u"Fechar"_s, imgClose);
    actPreview = newAction(u"actPreview"_s, u"Preview"_s,
                           u"Visualização de impressão"_s, imgPreview);
    actFormGrid = newAction(u"actFormGrid"_s, u"Formulário/Grid"_s,
                            u"Alterna entre formulário/grid"_s, imgFormGrid);
    actMasterSetQBE = newAction(u"actMasterSetQBE"_s, QString(), u"Nova consulta"_s, imgSetQBE);
    actMasterExecQBE = newAction(u"actMasterExecQBE"_s, QString(), u"Executar consulta"_s,
                                 imgExecQBE);
    actMasterFirst = newAction(u"actMasterFirst"_s, QString(), u"Primeiro registro"_s, imgFirst);
    actMasterPrior = newAction(u"actMasterPrior"_s, QString(), u"Registro anterior"_s, imgPrior);
    actMasterNext = newAction(u"actMasterNext"_s, QString(), u"Próximo registro"_s, imgNext);
    actMasterLast = newAction(u"actMasterLast"_s, QString(), u"Último registro"_s, imgLast);
    actMasterInsert = newAction(u"actMasterInsert"_s, QString(), u"Novo registro"_s, imgInsert);
    actMasterDelete = newAction(u"actMasterDelete"_s, QString(), u"Apaga registro"_s, imgDelete);
    actMasterPost = newAction(u"actMasterPost"_s, QString(), u"Salva registro"_s, imgPost);
    actMasterCancel = newAction(u"actMasterCancel"_s, QString(), u"Cancela alterações"_s,
                                imgCancel);
    actHTMLExport = newAction(u"actHTMLExport"_s, QString(), QString(), imgHTMLExport);
    actXLSExport = newAction(u"actXLSExport"_s, QString(), QString(), imgXLSExport);
    actExpandir = newAction(u"actExpandir"_s, QString(), u"Expandir"_s, imgExpandir);
    actRetrair = newAction(u"actRetrair"_s, QString(), u"Retrair"_s, imgRetrair);
    actCustomColumn = newAction(u"actCustomColumn"_s, QString(), u"Configurar colunas"_s,
                                imgCustomColumn);

    // Descendants give the preview a handler and show it.
    actPreview->setEnabled(false);
    actPreview->setVisible(false);

    const auto on = [this](QAction *action, auto handler) {
        connect(action, &QAction::triggered, this, [this, handler] { RunGuarded([this, handler] { handler(); }); });
    };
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

    actlMain->setOnUpdate([this] { actlMainUpdate(); });
}

void KvxDBViewForm::buildMainPage()
{
    PageControl->setTabText(PageControl->indexOf(tbsMain), u"Cadastro"_s);
    tlbMain = newToolbar(tbsMain, u"tlbMain"_s);
    QWidget *t = tlbMain;
    addButton(t, u"tbtExtra1"_s, nullptr, false);
    addButton(t, u"tbtExtra2"_s, nullptr, false);
    addButton(t, u"tbtSetQBE"_s, actMasterSetQBE);
    addButton(t, u"tbtExecQBE"_s, actMasterExecQBE);
    addButton(t, u"tbtExtra3"_s, nullptr);
    addButton(t, u"tbtExtra4"_s, nullptr, true, u"Retrair"_s);
    addSeparator(t, u"sepMain1"_s);
    addButton(t, u"tbtFirst"_s, actMasterFirst);
    addButton(t, u"tbtPrior"_s, actMasterPrior);
    addButton(t, u"tbtNext"_s, actMasterNext);
    addButton(t, u"tbtLast"_s, actMasterLast);
    addSeparator(t, u"sepMain2"_s);
    addButton(t, u"tbtInsert"_s, actMasterInsert);
    addButton(t, u"tbtDelete"_s, actMasterDelete);
    addSeparator(t, u"sepMain3"_s);
    addButton(t, u"tbtPost"_s, actMasterPost);
    addButton(t, u"tbtCancel"_s, actMasterCancel);
    addSeparator(t, u"sepMain4"_s);
    addButton(t, u"tbtExtra5"_s, nullptr);
    addButton(t, u"tbtXLSExport"_s, actXLSExport);
    addButton(t, u"tbtPreview"_s, actPreview);
    addButton(t, u"tbtFormGrid"_s, actFormGrid);
    addSeparator(t, u"sepMain5"_s);
    addButton(t, u"tbtClose"_s, actClose);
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
    kvxDBGrid->onKeyDown = [this](QKeyEvent *event) { return kvxDBGridKeyDown(event); };
    insertIntoPage(tbsGrid, kvxDBGrid, 1);

    tlbGrid = newToolbar(tbsGrid, u"tlbGrid"_s);
    QWidget *t = tlbGrid;
    addButton(t, u"tbtCustomColumn_TabLista"_s, actCustomColumn, true, u"Seletor de Campos"_s);
    addSeparator(t, u"sepGrid1"_s);
    addButton(t, u"tbtExpandir_TabLista"_s, actExpandir);
    addButton(t, u"tbtRetrair_TabLista"_s, actRetrair);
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

void KvxDBViewForm::kvxViewFormShow()
{
    kvxDBGrid->setGroupPanelText(u"Arraste o cabeçalho de uma coluna para agrupar por esta coluna."_s);
    kvxDBGrid->setColumnChooserCaption(u"Seletor de campos"_s);
    kvxDBGrid->setColumnChooserHeadersCaption(u"Campos"_s);
    if (AccessLevel() == 0)
        kvxMasterQuery->SetKVXAccessLevel(qtalQueryOnly);
    else if (AccessLevel() == 1)
        kvxMasterQuery->SetKVXAccessLevel(qtalFullAccess);
    kvxMasterQuery->SetQBE();
}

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
            actlMain->update();
            (event->key() == Qt::Key_Delete ? actMasterDelete : actMasterInsert)->trigger();
        }
        return true;
    case Qt::Key_End:
    case Qt::Key_Home:
        // Moving would post the row being edited (in QBE mode: the example row).
        if (!kvxMasterQuery->isActive() || kvxMasterQuery->isEditing())
            return false;
        RunGuarded([&] { event->key() == Qt::Key_End ? kvxMasterQuery->last() : kvxMasterQuery->first(); });
        return true;
    default: return false;
    }
}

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
    kvxDBGrid->closeEditor();
    kvxMasterQuery->SetQBE();
}

void KvxDBViewForm::MasterExecQBEClick()
{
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

void KvxDBViewForm::HTMLExportClick()
{
    const QString fileName = QDir::current().absoluteFilePath(HtmlExportFileName);
    vireo::ui::GridExport::writeHtml(kvxDBGrid->snapshot(), fileName, pnlTitle->text());
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

void KvxDBViewForm::XLSExportClick()
{
    SaveDialog->selectFile(QString());
    if (SaveDialog->exec() != QDialog::Accepted)
        return;
    const QStringList files = SaveDialog->selectedFiles();
    if (!files.isEmpty() && !files.first().isEmpty())
        exportSpreadsheet(files.first());
}

void KvxDBViewForm::exportSpreadsheet(const QString &fileName)
{
    vireo::ui::GridExport::writeXlsx(kvxDBGrid->snapshot(), fileName);
}

} // namespace kvx

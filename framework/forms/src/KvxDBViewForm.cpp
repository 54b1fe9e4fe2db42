#include "kvx/KvxDBViewForm.h"

#include "kvx/KvxActionButton.h"
#include "kvx/KvxDBNavigator.h"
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

namespace {

// Positions of the pictures in imageList.
enum Image {
    imgFirst, imgPrior, imgNext, imgLast, imgInsert, imgDelete, imgPost, imgCancel, imgSetQBE, imgExecQBE,
    imgClose, imgPreview, imgFormGrid, imgHTMLExport, imgXLSExport, imgExpandir, imgRetrair, imgCustomColumn,
};

const char *const kSeparator = "kvxSeparator";

QList<QIcon> actionImages(const QStyle *style)
{
    return {
        KvxDBNavigator::Glyph(nbFirst),   KvxDBNavigator::Glyph(nbPrior),  KvxDBNavigator::Glyph(nbNext),
        KvxDBNavigator::Glyph(nbLast),    KvxDBNavigator::Glyph(nbInsert), KvxDBNavigator::Glyph(nbDelete),
        KvxDBNavigator::Glyph(nbPost),    KvxDBNavigator::Glyph(nbCancel), KvxDBNavigator::Glyph(nbSetQBE),
        KvxDBNavigator::Glyph(nbExecQBE), style->standardIcon(QStyle::SP_DialogCloseButton),
        style->standardIcon(QStyle::SP_FileDialogContentsView), style->standardIcon(QStyle::SP_FileDialogDetailedView),
        style->standardIcon(QStyle::SP_DriveNetIcon), style->standardIcon(QStyle::SP_DialogSaveButton),
        style->standardIcon(QStyle::SP_ArrowDown), style->standardIcon(QStyle::SP_ArrowUp),
        style->standardIcon(QStyle::SP_FileDialogListView),
    };
}

QWidget *newToolbar(QWidget *page, const QString &name)
{
    auto *bar = new QFrame(page);
    bar->setObjectName(name);
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addStretch(1);
    return bar;
}

} // namespace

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

QAction *KvxDBViewForm::addAction(const QString &name, const QString &caption, const QString &hint, int image)
{
    vireo::ui::ActionList::Spec spec;
    spec.name = name;
    spec.caption = caption;
    spec.hint = hint;
    spec.imageIndex = image;
    return actlMain->add(spec);
}

void KvxDBViewForm::buildActions()
{
    actlMain = new vireo::ui::ActionList(this);
    actlMain->setObjectName(u"actlMain"_s);
    actlMain->setImages(imageList);

    actClose = addAction(u"actClose"_s, u"X"_s, u"Fechar"_s, imgClose);
    actPreview = addAction(u"actPreview"_s, u"Preview"_s,
                           u"Visualização de impressão"_s, imgPreview);
    actFormGrid = addAction(u"actFormGrid"_s, u"Formulário/Grid"_s,
                            u"Alterna entre formulário/grid"_s, imgFormGrid);
    actMasterSetQBE = addAction(u"actMasterSetQBE"_s, QString(), u"Nova consulta"_s, imgSetQBE);
    actMasterExecQBE = addAction(u"actMasterExecQBE"_s, QString(), u"Executar consulta"_s,
                                 imgExecQBE);
    actMasterFirst = addAction(u"actMasterFirst"_s, QString(), u"Primeiro registro"_s, imgFirst);
    actMasterPrior = addAction(u"actMasterPrior"_s, QString(), u"Registro anterior"_s, imgPrior);
    actMasterNext = addAction(u"actMasterNext"_s, QString(), u"Próximo registro"_s, imgNext);
    actMasterLast = addAction(u"actMasterLast"_s, QString(), u"Último registro"_s, imgLast);
    actMasterInsert = addAction(u"actMasterInsert"_s, QString(), u"Novo registro"_s, imgInsert);
    actMasterDelete = addAction(u"actMasterDelete"_s, QString(), u"Apaga registro"_s, imgDelete);
    actMasterPost = addAction(u"actMasterPost"_s, QString(), u"Salva registro"_s, imgPost);
    actMasterCancel = addAction(u"actMasterCancel"_s, QString(), u"Cancela alterações"_s,
                                imgCancel);
    actHTMLExport = addAction(u"actHTMLExport"_s, QString(), QString(), imgHTMLExport);
    actXLSExport = addAction(u"actXLSExport"_s, QString(), QString(), imgXLSExport);
    actExpandir = addAction(u"actExpandir"_s, QString(), u"Expandir"_s, imgExpandir);
    actRetrair = addAction(u"actRetrair"_s, QString(), u"Retrair"_s, imgRetrair);
    actCustomColumn = addAction(u"actCustomColumn"_s, QString(), u"Configurar colunas"_s,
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

KvxActionButton *KvxDBViewForm::addButton(QWidget *toolbar, const QString &name, QAction *action, bool visible,
                                          const QString &hint)
{
    auto *button = new KvxActionButton(toolbar);
    button->setObjectName(name);
    button->setOwnHint(hint);
    button->setAction(action);
    button->setVisible(visible);
    auto *layout = static_cast<QHBoxLayout *>(toolbar->layout());
    layout->insertWidget(layout->count() - 1, button); // before the closing stretch
    return button;
}

void KvxDBViewForm::addSeparator(QWidget *toolbar, const QString &name, bool visible)
{
    auto *line = new QFrame(toolbar);
    line->setObjectName(name);
    line->setProperty(kSeparator, true);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setContentsMargins(4, 0, 4, 0);
    line->setVisible(visible);
    auto *layout = static_cast<QHBoxLayout *>(toolbar->layout());
    layout->insertWidget(layout->count() - 1, line);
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

KvxActionButton *KvxDBViewForm::toolButton(const QString &objectName) const
{
    return findChild<KvxActionButton *>(objectName);
}

QStringList KvxDBViewForm::toolbarItems(const QWidget *toolbar)
{
    QStringList out;
    const QLayout *layout = toolbar->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (const QWidget *w = layout->itemAt(i)->widget())
            out << (w->property(kSeparator).toBool() ? u"-"_s : w->objectName());
    return out;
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

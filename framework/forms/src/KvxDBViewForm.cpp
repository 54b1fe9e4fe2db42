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
    kvxMasterQuery->setObjectName(QStringLiteral("kvxMasterQuery"));
    kvxMasterSQL = new KvxUpdateSQL(this);
    kvxMasterSQL->setObjectName(QStringLiteral("kvxMasterSQL"));
    kvxMasterQuery->setCachedUpdates(true);
    kvxMasterQuery->setUpdateObject(kvxMasterSQL);
    kvxMasterQuery->SetKVXOptions(qtoAutoDatabaseName);
    kvxMasterSource = new KvxDataSource(this);
    kvxMasterSource->setObjectName(QStringLiteral("kvxMasterSource"));
    kvxMasterSource->setDataSet(kvxMasterQuery);

    imageList = actionImages(style());
    buildActions();
    buildMainPage();
    buildGridPage();

    SaveDialog = new QFileDialog(this);
    SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog->setFileMode(QFileDialog::AnyFile);
    // The platform writes Office Open XML workbooks: the name says so, so that spreadsheet
    // programs open the file without a warning about its format.
    SaveDialog->setDefaultSuffix(QStringLiteral("xlsx"));
    SaveDialog->setNameFilter(QStringLiteral("Microsoft Excel (*.xlsx)"));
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
    actlMain->setObjectName(QStringLiteral("actlMain"));
    actlMain->setImages(imageList);

    actClose = addAction(QStringLiteral("actClose"), QStringLiteral("X"), QStringLiteral("Fechar"), imgClose);
    actPreview = addAction(QStringLiteral("actPreview"), QStringLiteral("Preview"),
                           QStringLiteral("Visualização de impressão"), imgPreview);
    actFormGrid = addAction(QStringLiteral("actFormGrid"), QStringLiteral("Formulário/Grid"),
                            QStringLiteral("Alterna entre formulário/grid"), imgFormGrid);
    actMasterSetQBE = addAction(QStringLiteral("actMasterSetQBE"), QString(), QStringLiteral("Nova consulta"), imgSetQBE);
    actMasterExecQBE = addAction(QStringLiteral("actMasterExecQBE"), QString(), QStringLiteral("Executar consulta"),
                                 imgExecQBE);
    actMasterFirst = addAction(QStringLiteral("actMasterFirst"), QString(), QStringLiteral("Primeiro registro"), imgFirst);
    actMasterPrior = addAction(QStringLiteral("actMasterPrior"), QString(), QStringLiteral("Registro anterior"), imgPrior);
    actMasterNext = addAction(QStringLiteral("actMasterNext"), QString(), QStringLiteral("Próximo registro"), imgNext);
    actMasterLast = addAction(QStringLiteral("actMasterLast"), QString(), QStringLiteral("Último registro"), imgLast);
    actMasterInsert = addAction(QStringLiteral("actMasterInsert"), QString(), QStringLiteral("Novo registro"), imgInsert);
    actMasterDelete = addAction(QStringLiteral("actMasterDelete"), QString(), QStringLiteral("Apaga registro"), imgDelete);
    actMasterPost = addAction(QStringLiteral("actMasterPost"), QString(), QStringLiteral("Salva registro"), imgPost);
    actMasterCancel = addAction(QStringLiteral("actMasterCancel"), QString(), QStringLiteral("Cancela alterações"),
                                imgCancel);
    actHTMLExport = addAction(QStringLiteral("actHTMLExport"), QString(), QString(), imgHTMLExport);
    actXLSExport = addAction(QStringLiteral("actXLSExport"), QString(), QString(), imgXLSExport);
    actExpandir = addAction(QStringLiteral("actExpandir"), QString(), QStringLiteral("Expandir"), imgExpandir);
    actRetrair = addAction(QStringLiteral("actRetrair"), QString(), QStringLiteral("Retrair"), imgRetrair);
    actCustomColumn = addAction(QStringLiteral("actCustomColumn"), QString(), QStringLiteral("Configurar colunas"),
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
    PageControl->setTabText(PageControl->indexOf(tbsMain), QStringLiteral("Cadastro"));
    tlbMain = newToolbar(tbsMain, QStringLiteral("tlbMain"));
    QWidget *t = tlbMain;
    addButton(t, QStringLiteral("tbtExtra1"), nullptr, false);
    addButton(t, QStringLiteral("tbtExtra2"), nullptr, false);
    addButton(t, QStringLiteral("tbtSetQBE"), actMasterSetQBE);
    addButton(t, QStringLiteral("tbtExecQBE"), actMasterExecQBE);
    addButton(t, QStringLiteral("tbtExtra3"), nullptr);
    addButton(t, QStringLiteral("tbtExtra4"), nullptr, true, QStringLiteral("Retrair"));
    addSeparator(t, QStringLiteral("sepMain1"));
    addButton(t, QStringLiteral("tbtFirst"), actMasterFirst);
    addButton(t, QStringLiteral("tbtPrior"), actMasterPrior);
    addButton(t, QStringLiteral("tbtNext"), actMasterNext);
    addButton(t, QStringLiteral("tbtLast"), actMasterLast);
    addSeparator(t, QStringLiteral("sepMain2"));
    addButton(t, QStringLiteral("tbtInsert"), actMasterInsert);
    addButton(t, QStringLiteral("tbtDelete"), actMasterDelete);
    addSeparator(t, QStringLiteral("sepMain3"));
    addButton(t, QStringLiteral("tbtPost"), actMasterPost);
    addButton(t, QStringLiteral("tbtCancel"), actMasterCancel);
    addSeparator(t, QStringLiteral("sepMain4"));
    addButton(t, QStringLiteral("tbtExtra5"), nullptr);
    addButton(t, QStringLiteral("tbtXLSExport"), actXLSExport);
    addButton(t, QStringLiteral("tbtPreview"), actPreview);
    addButton(t, QStringLiteral("tbtFormGrid"), actFormGrid);
    addSeparator(t, QStringLiteral("sepMain5"));
    addButton(t, QStringLiteral("tbtClose"), actClose);
    setPageToolbar(tbsMain, tlbMain);
}

void KvxDBViewForm::buildGridPage()
{
    tbsGrid = addPage(QStringLiteral("tbsGrid"), QStringLiteral("Lista"));
    pnlTitleGrid = createTitlePanel(tbsGrid, QStringLiteral("pnlTitleGrid"));
    insertIntoPage(tbsGrid, pnlTitleGrid);

    pnlGridSearch = new QFrame(tbsGrid);
    pnlGridSearch->setObjectName(QStringLiteral("pnlGridSearch"));
    auto *searchLayout = new QHBoxLayout(pnlGridSearch);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    insertIntoPage(tbsGrid, pnlGridSearch);

    kvxDBGrid = new KvxdxDBGrid(tbsGrid);
    kvxDBGrid->setObjectName(QStringLiteral("kvxDBGrid"));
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

    tlbGrid = newToolbar(tbsGrid, QStringLiteral("tlbGrid"));
    QWidget *t = tlbGrid;
    addButton(t, QStringLiteral("tbtCustomColumn_TabLista"), actCustomColumn, true, QStringLiteral("Seletor de Campos"));
    addSeparator(t, QStringLiteral("sepGrid1"));
    addButton(t, QStringLiteral("tbtExpandir_TabLista"), actExpandir);
    addButton(t, QStringLiteral("tbtRetrair_TabLista"), actRetrair);
    addButton(t, QStringLiteral("tbtExtra1_TabLista"), nullptr, false);
    addButton(t, QStringLiteral("tbtExtra2_TabLista"), nullptr, false);
    addSeparator(t, QStringLiteral("sepGrid2"));
    addButton(t, QStringLiteral("tbtFirst_TabLista"), actMasterFirst);
    addButton(t, QStringLiteral("tbtPrior_TabLista"), actMasterPrior);
    addButton(t, QStringLiteral("tbtNext_TabLista"), actMasterNext);
    addButton(t, QStringLiteral("tbtLast_TabLista"), actMasterLast);
    addSeparator(t, QStringLiteral("sepGrid3"));
    addButton(t, QStringLiteral("tbtInclui_TabLista"), actMasterInsert, false);
    addButton(t, QStringLiteral("tbtExclui_TabLista"), actMasterDelete, false);
    addSeparator(t, QStringLiteral("sepGrid4"), false);
    addButton(t, QStringLiteral("tbtPreview_TabLista"), actPreview);
    addButton(t, QStringLiteral("tbtHTMLExport_TabLista"), actHTMLExport);
    addButton(t, QStringLiteral("tbtXLSExport_TabLista"), actXLSExport);
    addButton(t, QStringLiteral("tbtFormGrid_TabLista"), actFormGrid);
    addButton(t, QStringLiteral("tbtExtra3_TabLista"), nullptr, false);
    addSeparator(t, QStringLiteral("sepGrid5"));
    addButton(t, QStringLiteral("tbtClose_TabLista"), actClose);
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
            out << (w->property(kSeparator).toBool() ? QStringLiteral("-") : w->objectName());
    return out;
}

void KvxDBViewForm::kvxViewFormShow()
{
    kvxDBGrid->setGroupPanelText(QStringLiteral("Arraste o cabeçalho de uma coluna para agrupar por esta coluna."));
    kvxDBGrid->setColumnChooserCaption(QStringLiteral("Seletor de campos"));
    kvxDBGrid->setColumnChooserHeadersCaption(QStringLiteral("Campos"));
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
    if (ShowConfirmation(QStringLiteral("Confirma exclusão do registro?")) == mrYes)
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

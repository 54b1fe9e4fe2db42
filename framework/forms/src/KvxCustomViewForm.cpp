/*
 * Builds the frame that data views are assembled in: a page control with hidden tabs, a first page
 * with a title bar, and helpers that descendants call to add pages, controls, standard actions,
 * toolbars and grid exports. The constructors only create widgets. Work on data waits for a show
 * event with m_showPending set, which runs Loaded (data sets first, then FormCreate, once per
 * form) and then kvxViewFormShow. Hiding the view itself sets the flag again, so kvxViewFormShow
 * runs at each new showing. Apart from this, the application's focus signal is watched to call
 * PageControlExit when the focus leaves the pages.
 */
#include "kvx/KvxCustomViewForm.h"

#include "kvx/KvxActionButton.h"
#include "kvx/KvxDBNavigator.h"
#include "kvx/KvxGuard.h"
#include "kvx/KvxQuery.h"

#include "vireo/db/DataSet.h"
#include "vireo/ui/ActionList.h"
#include "vireo/ui/DataGrid.h"
#include "vireo/ui/GridExport.h"
#include "vireo/ui/PageControl.h"

#include <QApplication>
#include <QTabBar>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QShowEvent>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kvx {

namespace {

constexpr int kTitleHeight = 25;

} // namespace

KvxCustomViewForm::KvxCustomViewForm(QWidget *owner) : KvxViewForm(owner) { build(); }

KvxCustomViewForm::KvxCustomViewForm(QWidget *owner, QWidget *parent) : KvxViewForm(owner, parent) { build(); }

// The order matters: addPage needs PageControl, and the title needs tbsMain with its layout
// already in place.
void KvxCustomViewForm::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PageControl = new vireo::ui::PageControl(this);
    PageControl->setObjectName(u"PageControl"_s);
    PageControl->setTabsVisible(false);
    // Flat-button tabs, should a descendant show them. Only on its own tab bar: set on the
    // page control, the sheet would reach every tab widget of the pages and hide which of
    // their tabs is open.
    PageControl->tabBar()->setStyleSheet(u"QTabBar::tab { border: none; padding: 3px 8px; }"_s);
    layout->addWidget(PageControl);

    tbsMain = addPage(u"tbsMain"_s, QString());
    pnlTitle = createTitlePanel(tbsMain, u"pnlTitle"_s);
    insertIntoPage(tbsMain, pnlTitle);

    // Connected last, since the handler reads PageControl without a null check. The signal belongs
    // to the application and outlives the form, so the connection is kept for the destructor to
    // cut.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, &KvxCustomViewForm::focusChanged);
}

KvxCustomViewForm::~KvxCustomViewForm()
{
    // QObject would undo the connection only after the widgets are gone, and their going
    // moves the focus: the handler (and the virtual PageControlExit) would run on a form
    // already half destroyed.
    disconnect(m_focusConnection);
}

// Each page starts with an expanding spacer as its only item. insertIntoPage searches for that
// spacer to place controls above it, so a page laid out without one gets its controls appended at
// the end instead.
QWidget *KvxCustomViewForm::addPage(const QString &objectName, const QString &caption)
{
    auto *page = new QWidget;
    page->setObjectName(objectName);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The room below the page's controls (and above its toolbar) that a control with a
    // stretch takes.
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // The tab bar is hidden as a whole: a page control hides the page of a hidden tab too.
    PageControl->addPage(page, caption);
    return page;
}

// The page becomes the label's parent only; the caller still has to put it in the layout with
// insertIntoPage.
QLabel *KvxCustomViewForm::createTitlePanel(QWidget *page, const QString &objectName)
{
    auto *panel = new QLabel(page);
    panel->setObjectName(objectName);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFixedHeight(kTitleHeight);
    // Without this a label does not paint the palette's Window colour, and the white text would
    // lose its grey bar.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(128, 128, 128));
    palette.setColor(QPalette::WindowText, Qt::white);
    panel->setPalette(palette);
    QFont font = panel->font();
    font.setBold(true);
    panel->setFont(font);
    // It can take the focus, so that leaving an edit for it writes what was typed.
    panel->setFocusPolicy(Qt::ClickFocus);
    return panel;
}

// Appended after the page's spacer, which pushes it to the bottom. Controls inserted later still
// land above it, so the toolbar may be set before or after them. The page must already have a
// layout.
void KvxCustomViewForm::setPageToolbar(QWidget *page, QWidget *toolbar)
{
    page->layout()->addWidget(toolbar);
}

// The order is a contract: newStandardAction passes an ActionImage value as the picture's
// position, for example 0 for the first-record glyph and 10 for the close button. A picture added
// in the middle shifts the ones after it, so the enum has to change with it.
QList<QIcon> KvxCustomViewForm::actionImages(const QStyle *style)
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

QAction *KvxCustomViewForm::newStandardAction(vireo::ui::ActionList *list, StandardAction which)
{
    struct Spec
    {
        const char16_t *name, *caption, *hint;
        ActionImage image;
    };
    // Indexed by the value of StandardAction, so rows and enumerators must keep the same order:
    // value 3 gives actMasterSetQBE. The names are also the keys by which buildFormToolbar finds
    // the actions, so renaming one here means renaming it there.
    static const Spec specs[] = {
        {u"actClose", u"X", u"Fechar", imgClose},
        {u"actPreview", u"Preview", u"Visualização de impressão", imgPreview},
        {u"actFormGrid", u"Formulário/Grid", u"Alterna entre formulário/grid", imgFormGrid},
        {u"actMasterSetQBE", u"", u"Nova consulta", imgSetQBE},
        {u"actMasterExecQBE", u"", u"Executar consulta", imgExecQBE},
        {u"actMasterFirst", u"", u"Primeiro registro", imgFirst},
        {u"actMasterPrior", u"", u"Registro anterior", imgPrior},
        {u"actMasterNext", u"", u"Próximo registro", imgNext},
        {u"actMasterLast", u"", u"Último registro", imgLast},
        {u"actMasterInsert", u"", u"Novo registro", imgInsert},
        {u"actMasterDelete", u"", u"Apaga registro", imgDelete},
        {u"actMasterPost", u"", u"Salva registro", imgPost},
        {u"actMasterCancel", u"", u"Cancela alterações", imgCancel},
        {u"actHTMLExport", u"", u"", imgHTMLExport},
        {u"actXLSExport", u"", u"", imgXLSExport},
        {u"actExpandir", u"", u"Expandir", imgExpandir},
        {u"actRetrair", u"", u"Retrair", imgRetrair},
        {u"actCustomColumn", u"", u"Configurar colunas", imgCustomColumn},
    };
    const Spec &spec = specs[int(which)];
    return newAction(list, QString::fromUtf16(spec.name), QString::fromUtf16(spec.caption),
                     QString::fromUtf16(spec.hint), spec.image);
}

// The actions are looked up by name while the bar is built, so they must be in the list
// beforehand. The tbtExtra buttons get no action and are placeholders for descendants.
void KvxCustomViewForm::buildFormToolbar(QWidget *t, const vireo::ui::ActionList *list)
{
    const auto act = [list](const char16_t *name) { return list->action(QString::fromUtf16(name)); };
    addButton(t, u"tbtExtra1"_s, nullptr, false);
    addButton(t, u"tbtExtra2"_s, nullptr, false);
    addButton(t, u"tbtSetQBE"_s, act(u"actMasterSetQBE"));
    addButton(t, u"tbtExecQBE"_s, act(u"actMasterExecQBE"));
    addButton(t, u"tbtExtra3"_s, nullptr);
    // This hint belongs to the button and wins over the tooltip of an action assigned later.
    addButton(t, u"tbtExtra4"_s, nullptr, true, u"Retrair"_s);
    addSeparator(t, u"sepMain1"_s);
    addButton(t, u"tbtFirst"_s, act(u"actMasterFirst"));
    addButton(t, u"tbtPrior"_s, act(u"actMasterPrior"));
    addButton(t, u"tbtNext"_s, act(u"actMasterNext"));
    addButton(t, u"tbtLast"_s, act(u"actMasterLast"));
    addSeparator(t, u"sepMain2"_s);
    addButton(t, u"tbtInsert"_s, act(u"actMasterInsert"));
    addButton(t, u"tbtDelete"_s, act(u"actMasterDelete"));
    addSeparator(t, u"sepMain3"_s);
    addButton(t, u"tbtPost"_s, act(u"actMasterPost"));
    addButton(t, u"tbtCancel"_s, act(u"actMasterCancel"));
    addSeparator(t, u"sepMain4"_s);
    addButton(t, u"tbtExtra5"_s, nullptr);
    addButton(t, u"tbtXLSExport"_s, act(u"actXLSExport"));
    addButton(t, u"tbtPreview"_s, act(u"actPreview"));
    addButton(t, u"tbtFormGrid"_s, act(u"actFormGrid"));
    addSeparator(t, u"sepMain5"_s);
    addButton(t, u"tbtClose"_s, act(u"actClose"));
}

void KvxCustomViewForm::setGridTexts(vireo::ui::DataGrid *grid)
{
    grid->setGroupPanelText(u"Arraste o cabeçalho de uma coluna para agrupar por esta coluna."_s);
    grid->setColumnChooserCaption(u"Seletor de campos"_s);
    grid->setColumnChooserHeadersCaption(u"Campos"_s);
}

void KvxCustomViewForm::applyAccessLevel(KvxQuery *query, int accessLevel)
{
    // Other levels leave the query's access level as it was.
    if (accessLevel == 0)
        query->SetKVXAccessLevel(qtalQueryOnly);
    else if (accessLevel == 1)
        query->SetKVXAccessLevel(qtalFullAccess);
}

// The default suffix completes a name typed without one: "lista" is returned as "lista.xlsx".
QFileDialog *KvxCustomViewForm::newSpreadsheetDialog(QWidget *parent)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setObjectName(u"SaveDialog"_s);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The platform writes Office Open XML workbooks: the name says so, so that spreadsheet
    // programs open the file without a warning about its format.
    dialog->setDefaultSuffix(u"xlsx"_s);
    dialog->setNameFilter(u"Microsoft Excel (*.xlsx)"_s);
    return dialog;
}

void KvxCustomViewForm::exportGridHtml(const vireo::ui::DataGrid &grid, const QString &title)
{
    // No dialog is shown: the file goes to the process's current directory, so exports made from
    // the same directory share one path. The path is made absolute because the URL opened below
    // needs it.
    const QString fileName = QDir::current().absoluteFilePath(HtmlExportFileName);
    vireo::ui::GridExport::writeHtml(grid.snapshot(), fileName, title);
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

void KvxCustomViewForm::exportGridSpreadsheet(const vireo::ui::DataGrid &grid, QFileDialog *dialog)
{
    dialog->selectFile(QString());
    if (dialog->exec() != QDialog::Accepted)
        return;
    const QStringList files = dialog->selectedFiles();
    // The snapshot is taken after the dialog closes, so a cancelled export costs nothing and the
    // file holds the grid as it is at that moment.
    if (!files.isEmpty() && !files.first().isEmpty())
        vireo::ui::GridExport::writeXlsx(grid.snapshot(), files.first());
}

// Searches the whole form, toolbars of all pages included, and returns null when no button has the
// name.
KvxActionButton *KvxCustomViewForm::toolButton(const QString &objectName) const
{
    return findChild<KvxActionButton *>(objectName);
}

// With title, spacer and toolbar at positions 0, 1 and 2, the search from the end stops at 1; the
// control goes there and the spacer moves to 2. Successive calls therefore stack controls from top
// to bottom.
void KvxCustomViewForm::insertIntoPage(QWidget *page, QWidget *control, int stretch)
{
    auto *layout = qobject_cast<QVBoxLayout *>(page->layout());
    if (!layout) {
        // Without a vertical box layout the control only becomes a child of the page; its position
        // is left to the caller.
        control->setParent(page);
        return;
    }
    // Before the page's room: below what is there, above the toolbar.
    int at = layout->count();
    for (int i = layout->count() - 1; i >= 0; --i)
        if (layout->itemAt(i)->spacerItem()) {
            at = i;
            break;
        }
    layout->insertWidget(at, control, stretch);
}

void KvxCustomViewForm::Loaded()
{
    if (m_loaded)
        return;
    // Set before the work, so a call made from within a data set's loaded() or FormCreate returns
    // at once. It also stays set if one of them throws, so the sequence is not repeated.
    m_loaded = true;
    for (vireo::db::DataSet *ds : findChildren<vireo::db::DataSet *>())
        ds->loaded();
    FormCreate();
}

void KvxCustomViewForm::showEvent(QShowEvent *event)
{
    KvxViewForm::showEvent(event);
    if (!m_showPending)
        return;
    // Cleared before the handlers run, so a show event arriving while they work does not start
    // them a second time.
    m_showPending = false;
    RunGuarded([this] {
        Loaded();
        kvxViewFormShow();
    });
}

// After hide() and show(), kvxViewFormShow runs again, while Loaded returns at once.
void KvxCustomViewForm::hideEvent(QHideEvent *event)
{
    KvxViewForm::hideEvent(event);
    // Hidden itself, not only because its host page went out of view: the next show is a
    // showing of the view.
    if (isHidden())
        m_showPending = true;
}

// Called for focus moves anywhere in the application. Moving between two controls of the pages
// does nothing. A null widget counts as outside, so switching from a field to another program also
// calls PageControlExit.
void KvxCustomViewForm::focusChanged(QWidget *old, QWidget *now)
{
    // isAncestorOf is false for the widget itself, hence the separate comparison, and for widgets
    // in another window, so a dialog opened from a page counts as outside.
    const auto inside = [this](QWidget *w) { return w && (w == PageControl || PageControl->isAncestorOf(w)); };
    if (inside(old) && !inside(now))
        PageControlExit();
}

} // namespace kvx

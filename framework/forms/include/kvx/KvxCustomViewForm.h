#pragma once

#include "kvx/KvxViewBuilder.h"
#include "kvx/KvxViewForm.h"

#include <QIcon>
#include <QList>


class QAction;
class QFileDialog;
class QLabel;
class QStyle;
class QVBoxLayout;

namespace vireo::ui {
class ActionList;
class DataGrid;
class PageControl;
}

namespace kvx {

class KvxActionButton;
class KvxQuery;

// The empty frame of a module's view: a page control filling the window, with one page tbsMain
// (its tab hidden) that has a grey title panel at the top whose caption descendants set.
//
// A descendant builds its controls in its constructor. When the view is first shown, every data
// set of the window is told it was loaded (a framework query binds to the program's database),
// then FormCreate runs; kvxViewFormShow runs each time the view itself is shown.
//
// The builders of actions and toolbars (KvxViewBuilder) are there for descendants to use.
class KvxCustomViewForm : public KvxViewForm, protected KvxViewBuilder
{
    Q_OBJECT

public:
    explicit KvxCustomViewForm(QWidget *owner = nullptr);
    KvxCustomViewForm(QWidget *owner, QWidget *parent);
    ~KvxCustomViewForm() override;

    vireo::ui::PageControl *PageControl = nullptr;
    QWidget *tbsMain = nullptr;
    QLabel *pnlTitle = nullptr;

    // The loading steps (data sets told, FormCreate), once; showing the view runs them first.
    void Loaded();
    bool isLoaded() const { return m_loaded; }

    // A new page (the tabs are hidden) with a vertical layout.
    QWidget *addPage(const QString &objectName, const QString &caption);
    // Puts a control on a page above the page's bottom toolbar (at the end when it has none).
    void insertIntoPage(QWidget *page, QWidget *control, int stretch = 0);
    // A grey title panel with white bold text, as the pages carry.
    static QLabel *createTitlePanel(QWidget *page, const QString &objectName);

    // A button of one of the window's toolbars, by name.
    KvxActionButton *toolButton(const QString &objectName) const;
    using KvxViewBuilder::toolbarItems;

    // Positions of the framework's action pictures in the list actionImages gives.
    enum ActionImage {
        imgFirst, imgPrior, imgNext, imgLast, imgInsert, imgDelete, imgPost, imgCancel, imgSetQBE, imgExecQBE,
        imgClose, imgPreview, imgFormGrid, imgHTMLExport, imgXLSExport, imgExpandir, imgRetrair, imgCustomColumn,
    };
    static QList<QIcon> actionImages(const QStyle *style);

    // The file a grid is written to as HTML.
    static inline const QString HtmlExportFileName = QStringLiteral("Grid.htm");

protected:
    // Runs once, after the data sets were told they were loaded.
    virtual void FormCreate() {}
    // Runs every time the view is shown (not when only its host page comes back into view).
    virtual void kvxViewFormShow() {}
    // The focus left the page control.
    virtual void PageControlExit() {}

    // Puts the toolbar at the bottom of the page: controls put on the page go above it.
    void setPageToolbar(QWidget *page, QWidget *toolbar);

    // The record actions the data-bound forms share, with their names, hints and pictures;
    // the list needs actionImages.
    enum class StandardAction {
        Close, Preview, FormGrid, SetQBE, ExecQBE, First, Prior, Next, Last, Insert, Delete, Post, Cancel,
        HTMLExport, XLSExport, Expandir, Retrair, CustomColumn,
    };
    static QAction *newStandardAction(vireo::ui::ActionList *list, StandardAction which);
    // All of them, in that order, into the actlMain of a form with a master query whose
    // action fields carry the standard names.
    template <class Form>
    static void newMasterActions(Form &f)
    {
        using SA = StandardAction;
        vireo::ui::ActionList *l = f.actlMain;
        f.actClose = newStandardAction(l, SA::Close);
        f.actPreview = newStandardAction(l, SA::Preview);
        f.actFormGrid = newStandardAction(l, SA::FormGrid);
        f.actMasterSetQBE = newStandardAction(l, SA::SetQBE);
        f.actMasterExecQBE = newStandardAction(l, SA::ExecQBE);
        f.actMasterFirst = newStandardAction(l, SA::First);
        f.actMasterPrior = newStandardAction(l, SA::Prior);
        f.actMasterNext = newStandardAction(l, SA::Next);
        f.actMasterLast = newStandardAction(l, SA::Last);
        f.actMasterInsert = newStandardAction(l, SA::Insert);
        f.actMasterDelete = newStandardAction(l, SA::Delete);
        f.actMasterPost = newStandardAction(l, SA::Post);
        f.actMasterCancel = newStandardAction(l, SA::Cancel);
        f.actHTMLExport = newStandardAction(l, SA::HTMLExport);
        f.actXLSExport = newStandardAction(l, SA::XLSExport);
        f.actExpandir = newStandardAction(l, SA::Expandir);
        f.actRetrair = newStandardAction(l, SA::Retrair);
        f.actCustomColumn = newStandardAction(l, SA::CustomColumn);
    }
    // The form page's toolbar of a data-bound view, from the standard actions in the list.
    static void buildFormToolbar(QWidget *toolbar, const vireo::ui::ActionList *list);

    // The grid's own texts in Portuguese.
    static void setGridTexts(vireo::ui::DataGrid *grid);
    // The view's access level to a query: 0 query only, 1 full access, others leave it.
    static void applyAccessLevel(KvxQuery *query, int accessLevel);

    // --- exports of a grid
    // The dialog that asks where a spreadsheet goes.
    static QFileDialog *newSpreadsheetDialog(QWidget *parent);
    // The grid as HTML in HtmlExportFileName of the current directory, opened with the
    // desktop's handler.
    static void exportGridHtml(const vireo::ui::DataGrid &grid, const QString &title);
    // Asks for a spreadsheet file and writes the grid to it; nothing when the user cancels.
    static void exportGridSpreadsheet(const vireo::ui::DataGrid &grid, QFileDialog *dialog);

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QMetaObject::Connection m_focusConnection;
    void build();
    void focusChanged(QWidget *old, QWidget *now);

    bool m_loaded = false;
    bool m_showPending = true;
};

} // namespace kvx

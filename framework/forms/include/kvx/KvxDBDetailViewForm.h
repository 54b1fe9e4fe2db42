#pragma once

#include "kvx/KvxCustomViewForm.h"

#include <QList>
#include <QIcon>
#include <QPageLayout>

class QAction;
class QFileDialog;
class QSplitter;

namespace vireo::ui {
class ActionList;
class GridPrinter;
}

namespace kvx {

class KvxDataSource;
class KvxQuery;
class KvxUpdateSQL;
class KvxdxDBGrid;

// A master query and its parameter-linked detail query side by side: the form page tbsMain
// and the grids' page tbsGrid with the master grid, a splitter and the detail grid. The
// record actions work on whichever grid had the focus when the actions were last brought up
// to date: the master's when that was kvxDBMasterGrid, the detail's otherwise.
//
// Descendants set both queries' SQL, options and update statements (the detail's parameters
// take the master's fields of the same name), open them, and put their fields on the pages.
class KvxDBDetailViewForm : public KvxCustomViewForm
{
    Q_OBJECT

public:
    explicit KvxDBDetailViewForm(QWidget *owner = nullptr);
    KvxDBDetailViewForm(QWidget *owner, QWidget *parent);
    ~KvxDBDetailViewForm() override;

    // --- data
    KvxQuery *kvxMasterQuery = nullptr;
    KvxUpdateSQL *kvxMasterSQL = nullptr;
    KvxDataSource *kvxMasterSource = nullptr;
    KvxQuery *kvxDetailQuery = nullptr;
    KvxUpdateSQL *kvxDetailSQL = nullptr;
    KvxDataSource *kvxDetailSource = nullptr;

    // --- pages and their parts
    QWidget *tbsGrid = nullptr;
    QLabel *pnlTitleGrid = nullptr;
    QSplitter *splGrid = nullptr;
    KvxdxDBGrid *kvxDBMasterGrid = nullptr;
    KvxdxDBGrid *kvxDBDetailGrid = nullptr;
    QWidget *tlbMain = nullptr;
    QWidget *tlbGrid = nullptr;
    QFileDialog *SaveDialog = nullptr;
    QList<QIcon> imageList;

    // --- actions
    vireo::ui::ActionList *actlMain = nullptr;
    QAction *actClose = nullptr;
    QAction *actPreview = nullptr;
    QAction *actFormGrid = nullptr;
    QAction *actMasterSetQBE = nullptr;
    QAction *actMasterExecQBE = nullptr;
    QAction *actMasterFirst = nullptr;
    QAction *actMasterPrior = nullptr;
    QAction *actMasterNext = nullptr;
    QAction *actMasterLast = nullptr;
    QAction *actMasterInsert = nullptr;
    QAction *actMasterDelete = nullptr;
    QAction *actMasterPost = nullptr;
    QAction *actMasterCancel = nullptr;
    QAction *actHTMLExport = nullptr;
    QAction *actXLSExport = nullptr;
    QAction *actExpandir = nullptr;
    QAction *actRetrair = nullptr;
    QAction *actCustomColumn = nullptr; // a toggle: down while the chooser is open
    QAction *actGridPrint = nullptr;

    // The name remembered at the last action update on the grids' page: the grid that has the
    // focus (also when one of its inner parts has it), else the focused control's own.
    const QString &FocusedControlName() const { return m_focusedName; }
    bool MasterFocused() const;
    KvxQuery *FocusedQuery() const;
    KvxdxDBGrid *FocusedGrid() const;

    // Letter paper, 12.7 mm margins; header and footer bands of 6.35 mm.
    static QPageLayout GridPageLayout();
    // How a grid is printed: its rows as shown, the title in the header, the page numbers in
    // the footer, on GridPageLayout.
    vireo::ui::GridPrinter printerFor(const KvxdxDBGrid &grid) const;

    // What the actions do (also called by descendants).
    void FormGridClick();
    void MasterSetQBEClick();
    void MasterExecQBEClick();
    void DeleteClick();
    void GridPrintClick();
    void CustomColumnClick();
    void HTMLExportClick();
    void XLSExportClick();

    // The enabling rules; descendants extend them, calling this first.
    virtual void actlMainUpdate();

protected:
    // Grid texts in Portuguese and the view's access level to both queries; nothing is opened.
    void kvxViewFormShow() override;

private:
    void build();
    void buildActions();
    void buildGridPage();
    KvxdxDBGrid *newGrid(const QString &name, KvxDataSource *source, bool multiSelect);
    void rememberFocus();

    QString m_focusedName;
};

} // namespace kvx

#pragma once

#include "kvx/KvxCustomViewForm.h"

#include <QList>
#include <QIcon>

class QAction;
class QFileDialog;
class QFrame;
class QKeyEvent;

namespace vireo::ui {
class ActionList;
}

namespace kvx {

using namespace Qt::StringLiterals;

class KvxActionButton;
class KvxDataSource;
class KvxQuery;
class KvxUpdateSQL;
class KvxdxDBGrid;

// A complete browse-and-edit view over one master query: the form page tbsMain and the list
// page tbsGrid with the grid, a toolbar of record actions on each page, query by example when
// the view is shown, the list written to HTML and to a spreadsheet, and a close action.
//
// Descendants set the master query's SQL, options and update statements, put their fields on
// the pages (insertIntoPage), their search fields into pnlGridSearch, and fill the placeholder
// buttons (setAction) of the toolbars.
class KvxDBViewForm : public KvxCustomViewForm
{
    Q_OBJECT

public:
    explicit KvxDBViewForm(QWidget *owner = nullptr);
    KvxDBViewForm(QWidget *owner, QWidget *parent);

    // --- data
    KvxQuery *kvxMasterQuery = nullptr;
    KvxUpdateSQL *kvxMasterSQL = nullptr;
    KvxDataSource *kvxMasterSource = nullptr;

    // --- pages and their parts
    QWidget *tbsGrid = nullptr;
    QLabel *pnlTitleGrid = nullptr;
    QFrame *pnlGridSearch = nullptr;
    KvxdxDBGrid *kvxDBGrid = nullptr;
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
    QAction *actCustomColumn = nullptr;

    // What the actions do (also called by descendants).
    void FormGridClick();
    void MasterSetQBEClick();
    void MasterExecQBEClick();
    void MasterDeleteClick();
    void HTMLExportClick();
    void XLSExportClick();
    // Writes the list as a spreadsheet to the file (what the save dialog's choice leads to).
    void exportSpreadsheet(const QString &fileName);

    // The enabling rules; descendants extend them, calling this first.
    virtual void actlMainUpdate();
    // The grid's keys: Delete and Insert run the delete and insert actions (with full access
    // only), End and Home go to the last and first rows. True when the key was handled.
    virtual bool kvxDBGridKeyDown(QKeyEvent *event);

protected:
    // Grid texts in Portuguese, the view's access level to the master query, then SetQBE.
    void kvxViewFormShow() override;

    // A new action of actlMain (its picture by position in imageList).
    using KvxCustomViewForm::newAction;
    QAction *newAction(const QString &name, const QString &caption, const QString &hint, int image = -1);

private:
    void build();
    void buildActions();
    void buildMainPage();
    void buildGridPage();
};

} // namespace kvx

#pragma once

#include "kvx/KvxCustomViewForm.h"

#include <QIcon>
#include <QList>

class QAction;
class QFileDialog;
class QFrame;
class QSplitter;

namespace vireo::db {
class DataSet;
}
namespace vireo::ui {
class ActionList;
}

namespace kvx {

class KvxDataSource;
class KvxQuery;
class KvxStoredProc;
class KvxUpdateSQL;
class KvxdxDBGrid;
class KvxdxDBTreeList;

// A self-referencing table edited as a tree: the form page with the tree (a row hangs under
// the row whose key field holds its parent field), a splitter and the field panel; the list
// page with a grid of the same rows. A new row takes its key from the key procedure and, as
// its parent, the remembered value: the focused node after "Incluir registro filho", the
// focused node's own parent after "Inclui registro" (none on a root).
//
// Descendants set the master query's SQL, options and update statements, the tree's key and
// parent fields (and columns), the key procedure's name, and put their fields on pnlFields.
class KvxDBTreeViewForm : public KvxCustomViewForm
{
    Q_OBJECT

public:
    explicit KvxDBTreeViewForm(QWidget *owner = nullptr);
    KvxDBTreeViewForm(QWidget *owner, QWidget *parent);

    // --- data
    KvxQuery *kvxMasterQuery = nullptr;
    KvxUpdateSQL *kvxMasterSQL = nullptr;
    KvxDataSource *kvxMasterSource = nullptr;
    KvxStoredProc *kvxKeyProc = nullptr; // the master's AutoKeyStoredProc

    // --- pages and their parts
    QSplitter *splTree = nullptr;
    KvxdxDBTreeList *kvxDBTreeList = nullptr;
    QFrame *pnlFields = nullptr;
    QWidget *tlbMain = nullptr;
    QWidget *tbsGrid = nullptr;
    QLabel *pnlTitleGrid = nullptr;
    KvxdxDBGrid *kvxDBGrid = nullptr;
    QWidget *tlbGrid = nullptr;
    QFileDialog *SaveDialog = nullptr;
    QList<QIcon> imageList;

    // --- actions
    vireo::ui::ActionList *actlMain = nullptr;
    QAction *actClose = nullptr;
    QAction *actPreview = nullptr;
    QAction *actFormGrid = nullptr;
    QAction *actMasterDelete = nullptr;
    QAction *actMasterPost = nullptr;
    QAction *actMasterCancel = nullptr;
    QAction *actHTMLExport = nullptr;
    QAction *actXLSExport = nullptr;
    QAction *actAdd = nullptr;
    QAction *actAddChild = nullptr;
    QAction *actFullCollapse = nullptr;
    QAction *actFullExpand = nullptr;
    QAction *actMasterFirst = nullptr;
    QAction *actMasterPrior = nullptr;
    QAction *actMasterNext = nullptr;
    QAction *actMasterLast = nullptr;

    // The parent new rows get (empty: a root).
    const QString &ParentValue() const { return m_parentValue; }

    // Opens the master query when it is closed (when the view is shown and before the user's
    // actions, not at every update: a failing open is reported once).
    void OpenMaster();

    void AddClick();
    void AddChildClick();
    void DeleteClick();
    void FormGridClick();
    void HTMLExportClick();
    void XLSExportClick();
    // The master's new-row handler: the key from the key procedure, the remembered parent.
    virtual void kvxMasterQueryNewRecord(vireo::db::DataSet &dataSet);

    // The enabling rules; descendants extend them, calling this first.
    virtual void actlMainUpdate();

protected:
    // The grid's group panel text, the view's access level to the master query, the master opened.
    void kvxViewFormShow() override;

private:
    void build();
    void buildActions();
    void buildMainPage();
    void buildGridPage();
    QString focusedField(const QString &name) const;

    QString m_parentValue;
};

} // namespace kvx

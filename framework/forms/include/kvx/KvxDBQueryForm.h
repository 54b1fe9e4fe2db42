#pragma once

#include "kvx/KvxCustomViewForm.h"

#include <QIcon>
#include <QList>

class QAction;
class QFileDialog;
class QFrame;

namespace vireo::ui {
class ActionList;
}

namespace kvx {

class KvxQuery;
class KvxdxDBGrid;

// A search-only view: a query panel where descendants put their search fields, a strip, the
// result grid, and the query-by-example and navigation actions. The view opens in QBE mode,
// and the panel takes input only then.
//
// Descendants set the query's SQL, give the grid its data source and bind the panel's fields.
class KvxDBQueryForm : public KvxCustomViewForm
{
    Q_OBJECT

public:
    explicit KvxDBQueryForm(QWidget *owner = nullptr);
    KvxDBQueryForm(QWidget *owner, QWidget *parent);

    static constexpr int QueryPanelHeight = 74;

    KvxQuery *kvxQuery = nullptr;
    QFrame *pnlQuery = nullptr;
    QFrame *pnlStrip = nullptr;
    KvxdxDBGrid *kvxDBGrid = nullptr;
    QWidget *tlbMain = nullptr;
    QFileDialog *SaveDialog = nullptr;
    QList<QIcon> imageList;

    vireo::ui::ActionList *actlMain = nullptr;
    QAction *actClose = nullptr;
    QAction *actPreview = nullptr;
    QAction *actMasterSetQBE = nullptr;
    QAction *actMasterExecQBE = nullptr;
    QAction *actMasterFirst = nullptr;
    QAction *actMasterPrior = nullptr;
    QAction *actMasterNext = nullptr;
    QAction *actMasterLast = nullptr;
    QAction *actHTMLExport = nullptr;
    QAction *actXLSExport = nullptr;

    void SetQBEClick();
    void ExecQBEClick();
    void HTMLExportClick();
    void XLSExportClick();
    // For descendants that change rows of the result (no confirmation asked).
    void InsertClick();
    void DeleteClick();
    void PostClick();
    void CancelClick();

    // The enabling rules; descendants extend them, calling this first.
    virtual void actlMainUpdate();

protected:
    // Grid texts in Portuguese, the view's access level to the query, then SetQBE.
    void kvxViewFormShow() override;

private:
    void build();
};

} // namespace kvx

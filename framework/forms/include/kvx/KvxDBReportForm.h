#pragma once

#include "kvx/KvxCustomViewForm.h"

#include <QPointer>

#include <functional>

class QAction;

namespace vireo::ui {
class ActionList;
}

namespace kvx {

class KvxDBPipeline;
class KvxRBPreviewForm;
class KvxReport;

// The base of a report view: a pipeline that descendants point at their data source, and the
// first report of the window that reads that pipeline, previewed in a page of its own (the
// page shown before comes back when the preview closes or fails), printed after the print
// dialog or saved as PDF. Descendants put their report and its choices on tbsMain.
class KvxDBReportForm : public KvxCustomViewForm
{
    Q_OBJECT

public:
    explicit KvxDBReportForm(QWidget *owner = nullptr);
    KvxDBReportForm(QWidget *owner, QWidget *parent);

    KvxDBPipeline *kvxPipeline = nullptr;
    QWidget *tlbMain = nullptr;
    vireo::ui::ActionList *actlMain = nullptr;
    QAction *actPreview = nullptr;
    QAction *actPrint = nullptr;
    QAction *actSavePDF = nullptr;
    QAction *actClose = nullptr;

    // The report found when the view was shown (null: none reads the pipeline).
    KvxReport *Report() const;
    // The first report of the window whose pipeline is kvxPipeline, in creation order.
    KvxReport *FindReport() const;
    // The preview while it is open.
    KvxRBPreviewForm *PreviewForm() const;
    QWidget *PreviewPage() const { return m_previewPage; }

    void PreviewClick();
    // The print dialog, then the report on the chosen printer; false when the user cancelled.
    bool PrintClick();
    void SavePDF(const QString &fileName);

    // The enabling rules; descendants extend them, calling this first.
    virtual void actlMainUpdate();

protected:
    // Finds the report; descendants extend it, calling this first.
    void kvxViewFormShow() override;
    // Runs before the report is generated (descendants open their data with the chosen
    // parameters); errors stop the preview, the printing or the PDF.
    virtual void BeforeReport() {}

private:
    void build();
    void SavePDFClick();
    // Runs an output of the report with the pipeline's controls detached and its row kept.
    void withDetachedData(const std::function<void()> &output);

    QPointer<KvxReport> m_report;
    QPointer<KvxRBPreviewForm> m_preview;
    QPointer<QWidget> m_previewPage;
    int m_pageBeforePreview = -1;
};

} // namespace kvx

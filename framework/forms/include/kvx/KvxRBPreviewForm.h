#pragma once

#include "kvx/KvxViewForm.h"

#include "vireo/ui/GridPrinter.h"

#include <memory>
#include <optional>

class QAction;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;

namespace vireo::ui {
class ActionList;
}

namespace kvx {

class KvxReport;

// The print preview of a report: a toolbar of page, zoom, print and close actions above the
// report's pages. The report is generated once, for the viewer; printing and PDF send the
// same pages.
class KvxRBPreviewForm : public KvxViewForm
{
    Q_OBJECT

public:
    explicit KvxRBPreviewForm(QWidget *owner = nullptr);
    KvxRBPreviewForm(QWidget *owner, QWidget *parent);
    ~KvxRBPreviewForm() override;

    QPrintPreviewWidget *kvxViewer = nullptr;
    QWidget *tlbPreview = nullptr;
    QLabel *lblPage = nullptr;
    vireo::ui::ActionList *actlMain = nullptr;
    QAction *actPreviewFirstPage = nullptr;
    QAction *actPreviewPriorPage = nullptr;
    QAction *actPreviewNextPage = nullptr;
    QAction *actPreviewLastPage = nullptr;
    QAction *actPreviewZoomFit = nullptr;
    QAction *actPreviewZomm100Percent = nullptr;
    QAction *actPreviewZoomWidth = nullptr;
    QAction *actPreviewPrint = nullptr;
    QAction *actPreviewClose = nullptr;
    QAction *actPreviewLoadReport = nullptr;
    QAction *actPreviewSaveReport = nullptr;
    QAction *actPreviewSavePDF = nullptr;

    // Generates the report for the viewer, at a zoom of 90 percent, and shows the window.
    void Preview(KvxReport *report);
    int PageCount() const;
    // The print dialog, then the pages on the chosen printer; false when the user cancelled.
    bool PrintPreview();
    // The pages as a PDF file.
    void SavePDF(const QString &fileName);

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void build();
    void actlMainUpdate();
    void SavePDFClick();
    void paintPages(QPrinter *printer);

    std::unique_ptr<QPrinter> m_printer;
    std::optional<vireo::ui::GridPrinter> m_pages;
};

} // namespace kvx

/*
 * Previews, prints or saves as PDF the report that belongs to this form's pipeline. The report is
 * looked up when the form is shown, and the actions stay disabled without one. Each output first
 * calls BeforeReport(), then does its work inside withDetachedData(), which keeps the on-screen
 * controls still and afterwards puts the data set back on its row. The preview lives on a page of
 * its own, and one is open at a time.
 */
#include "kvx/KvxDBReportForm.h"

#include "kvx/KvxDBPipeline.h"
#include "kvx/KvxPrintDialog.h"
#include "kvx/KvxRBPreviewForm.h"
#include "kvx/KvxReport.h"

#include "vireo/db/DataSet.h"
#include "vireo/db/DataSetError.h"
#include "vireo/ui/ActionList.h"
#include "vireo/ui/PageControl.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPrinter>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace kvx {

namespace {

// A cursor shown while the scope lasts, whatever way it ends.
class CursorScope
{
public:
    // Qt keeps override cursors on a stack, so scopes can nest: an arrow scope inside a wait scope
    // shows the arrow, and the wait cursor returns when the inner one ends.
    explicit CursorScope(Qt::CursorShape shape) { QApplication::setOverrideCursor(shape); }
    ~CursorScope() { QApplication::restoreOverrideCursor(); }
    // A copy would pop the cursor stack a second time, for a cursor that was pushed once.
    CursorScope(const CursorScope &) = delete;
    CursorScope &operator=(const CursorScope &) = delete;
};

} // namespace

KvxDBReportForm::KvxDBReportForm(QWidget *owner) : KvxCustomViewForm(owner) { build(); }

KvxDBReportForm::KvxDBReportForm(QWidget *owner, QWidget *parent) : KvxCustomViewForm(owner, parent) { build(); }

void KvxDBReportForm::build()
{
    setWindowTitle(u"Relatório"_s);
    pnlTitle->setText(u"Relatório"_s);
    kvxPipeline = new KvxDBPipeline(this);
    kvxPipeline->setObjectName(u"kvxPipeline"_s);

    QList<QIcon> images = actionImages(style());
    // Taken before the icon is appended, so it is the index the new icon gets. With 10 icons at 0
    // to 9, the added one is 10.
    const int imgSavePDF = int(images.size());
    images << style()->standardIcon(QStyle::SP_DialogSaveButton);
    actlMain = newActionList(this, images);
    actPreview = newAction(actlMain, u"actPreview"_s, u"Preview"_s, u"Visualização de impressão"_s, imgPreview);
    actPrint = newAction(actlMain, u"actPrint"_s, u"Impressão"_s, u"Impressão do relatório"_s);
    actSavePDF = newAction(actlMain, u"actSavePDF"_s, u"Salvar PDF"_s, u"Salvar o relatório em PDF"_s, imgSavePDF);
    actClose = newAction(actlMain, u"actClose"_s, u"X"_s, u"Fechar"_s, imgClose);

    onTriggered(actPreview, [this] { PreviewClick(); });
    onTriggered(actPrint, [this] { PrintClick(); });
    onTriggered(actSavePDF, [this] { SavePDFClick(); });
    onTriggered(actClose, [this] { CloseView(); });
    actlMain->setOnUpdate([this] { actlMainUpdate(); });

    tlbMain = newToolbar(tbsMain, u"tlbMain"_s);
    addButton(tlbMain, u"tbtPreview"_s, actPreview);
    addButton(tlbMain, u"tbtPrint"_s, actPrint);
    addButton(tlbMain, u"tbtSavePDF"_s, actSavePDF);
    addButton(tlbMain, u"tbtClose"_s, actClose);
    setPageToolbar(tbsMain, tlbMain);
}

KvxReport *KvxDBReportForm::Report() const { return m_report; }

KvxRBPreviewForm *KvxDBReportForm::PreviewForm() const { return m_preview; }

// Searches nested children too and returns the first report bound to this form's pipeline. Reports
// on another pipeline are passed over, and null means there is none.
KvxReport *KvxDBReportForm::FindReport() const
{
    for (KvxReport *report : findChildren<KvxReport *>())
        if (report->Pipeline() == kvxPipeline)
            return report;
    return nullptr;
}

// The search waits until the form is shown because build() runs in the constructor, before the
// constructor body of a derived class can add a report.
void KvxDBReportForm::kvxViewFormShow() { m_report = FindReport(); }

void KvxDBReportForm::actlMainUpdate()
{
    const bool hasReport = m_report != nullptr;
    actPreview->setEnabled(hasReport && !m_preview);
    actPrint->setEnabled(hasReport);
    actSavePDF->setEnabled(hasReport);
}

// Runs the output with the data set's controls disabled, so that reading through the rows does not
// make the screen follow. Cursor, row and controls are restored whether the output returns or
// throws. Without a data set the output still runs.
void KvxDBReportForm::withDetachedData(const std::function<void()> &output)
{
    // A long report takes a while: the wait cursor says so.
    const CursorScope wait(Qt::WaitCursor);
    vireo::db::DataSet *ds = kvxPipeline->DataSet();
    if (ds)
        ds->disableControls();
    // Remembers where the user was; -1 means there is no row to go back to.
    const int row = ds ? ds->currentRow() : -1;
    const auto restore = [&] {
        if (ds) {
            // The output may have closed or reopened the data set, so the old row is used only if
            // it still exists. With row 7 saved and 5 rows fetched afterwards, the position is
            // left alone.
            if (row >= 0 && ds->isActive() && row < ds->fetchedRowCount() && ds->currentRow() != row)
                ds->setCurrentRow(row);
            // Comes after the row is set back, so the controls wake up on the final row and do not
            // show the one where the output stopped.
            ds->enableControls();
        }
    };
    try {
        output();
    } catch (...) {
        restore();
        // The error goes on to the caller once the state is restored, so a failed output is not
        // taken for a finished one.
        throw;
    }
    restore();
}

void KvxDBReportForm::PreviewClick()
{
    if (!m_report)
        return;
    // An open preview is brought to the front instead of making a second one.
    if (m_preview) {
        PageControl->setCurrentWidget(m_previewPage);
        return;
    }
    // Called before the data is detached, so a row that BeforeReport() moves to is the one
    // remembered and restored.
    BeforeReport();
    withDetachedData([this] {
        // Noted before the new page is added, so that closing the preview can return to where the
        // user was.
        m_pageBeforePreview = PageControl->currentIndex();
        auto *page = new QWidget;
        page->setObjectName(u"tbsPreview"_s);
        PageControl->addPage(page, QString());
        try {
            auto *preview = new KvxRBPreviewForm(this, page);
            preview->setObjectName(u"frmPreview"_s);
            preview->setOnClose([this, page](KvxViewForm *, TCloseAction &) {
                PageControl->setCurrentIndex(m_pageBeforePreview);
                PageControl->removeTab(PageControl->indexOf(page));
                // The handler is called by the preview, which lives on this page. Deletion is put
                // off until control is back in the event loop, since deleting at once would
                // destroy an object still in use.
                page->deleteLater();
                m_previewPage = nullptr;
                // Clearing the pointer lets actlMainUpdate() enable the preview action again.
                m_preview = nullptr;
            });
            m_preview = preview;
            m_previewPage = page;
            preview->Preview(m_report);
            PageControl->setCurrentWidget(page);
        } catch (...) {
            PageControl->removeTab(PageControl->indexOf(page));
            delete page;
            PageControl->setCurrentIndex(m_pageBeforePreview);
            throw;
        }
    });
}

// Returns true only when something was printed. No report or a declined dialog gives false, while
// a print that yields 0 raises an error.
bool KvxDBReportForm::PrintClick()
{
    if (!m_report)
        return false;
    BeforeReport();
    bool printed = false;
    withDetachedData([this, &printed] {
        QPrinter printer(QPrinter::HighResolution);
        m_report->SetUpPrinter(printer);
        bool chosen = false;
        {
            // Shows a normal pointer while the user works in the dialog. The inner block ends
            // before printing starts, which brings the wait cursor back.
            const CursorScope arrow(Qt::ArrowCursor);
            chosen = ChoosePrinter(printer, this);
        }
        // Leaves only the lambda: printed stays false, and the data set is still restored.
        if (!chosen)
            return;
        if (m_report->Print(printer) == 0)
            throw vireo::db::DataSetError(u"Não foi possível imprimir o relatório."_s);
        printed = true;
    });
    return printed;
}

// Writes the report to the given file without asking the user anything. It does nothing without a
// report, and a print that yields 0 raises an error naming the file.
void KvxDBReportForm::SavePDF(const QString &fileName)
{
    if (!m_report)
        return;
    BeforeReport();
    withDetachedData([this, &fileName] {
        QPrinter printer(QPrinter::HighResolution);
        m_report->SetUpPrinter(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fileName);
        if (m_report->Print(printer) == 0)
            throw vireo::db::DataSetError(
                u"Não foi possível gravar o arquivo \"%1\"."_s.arg(QDir::toNativeSeparators(fileName)));
    });
}

void KvxDBReportForm::SavePDFClick()
{
    const QString fileName = ChoosePdfFile(this);
    // An empty name means there is no file to write, so nothing is prepared or detached.
    if (!fileName.isEmpty())
        SavePDF(fileName);
}

} // namespace kvx

/*
 * Shows a report on screen and sends it to a printer or a PDF file. Preview() takes a finished set
 * of pages from the report and keeps it in m_pages; the viewer, the print command and the PDF
 * command all draw from that copy, so the data is not read again. The viewer asks for its content
 * through paintRequested, which paintPages() answers. m_printer carries the page layout shared by
 * the screen, the print dialog and the PDF. Until Preview() has succeeded once, there is nothing
 * to print or save.
 */
#include "kvx/KvxRBPreviewForm.h"

#include "kvx/KvxPrintDialog.h"
#include "kvx/KvxReport.h"
#include "kvx/KvxViewBuilder.h"

#include "vireo/db/DataSetError.h"
#include "vireo/ui/ActionList.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kvx {

namespace {

constexpr double kInitialZoom = 0.9;

} // namespace

KvxRBPreviewForm::KvxRBPreviewForm(QWidget *owner) : KvxViewForm(owner) { build(); }

KvxRBPreviewForm::KvxRBPreviewForm(QWidget *owner, QWidget *parent) : KvxViewForm(owner, parent) { build(); }

// Defined here, where QPrinter is a complete type, as deleting m_printer requires.
KvxRBPreviewForm::~KvxRBPreviewForm() = default;

void KvxRBPreviewForm::build()
{
    setWindowTitle(u"Visualização da impressão"_s);
    // Must exist before kvxViewer, which is built on this printer and lays out its preview by it.
    // The form keeps ownership.
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);

    actlMain = KvxViewBuilder::newActionList(this);
    const auto add = [this](const QString &name, const QString &caption, const QString &hint) {
        return KvxViewBuilder::newAction(actlMain, name, caption, hint);
    };
    actPreviewFirstPage = add(u"actPreviewFirstPage"_s, u"|<"_s, u"Primeira página"_s);
    actPreviewPriorPage = add(u"actPreviewPriorPage"_s, u"<"_s, u"Página anterior"_s);
    actPreviewNextPage = add(u"actPreviewNextPage"_s, u">"_s, u"Próxima página"_s);
    actPreviewLastPage = add(u"actPreviewLastPage"_s, u">|"_s, u"Última página"_s);
    actPreviewZoomFit = add(u"actPreviewZoomFit"_s, u"F"_s, u"Zoom para página inteira"_s);
    actPreviewZomm100Percent = add(u"actPreviewZomm100Percent"_s, u"100"_s, u"Zoom 100%"_s);
    actPreviewZoomWidth = add(u"actPreviewZoomWidth"_s, u"W"_s, u"Zoom para largura da página"_s);
    actPreviewPrint = add(u"actPreviewPrint"_s, u"Pr"_s, u"Imprimir"_s);
    actPreviewClose = add(u"actPreviewClose"_s, u"PC"_s, u"Fechar visualização da impressão"_s);
    actPreviewLoadReport = add(u"actPreviewLoadReport"_s, QString(), u"Carregar relatório"_s);
    actPreviewSaveReport = add(u"actPreviewSaveReport"_s, QString(), u"Salvar relatório"_s);
    actPreviewSavePDF = add(u"actPreviewSavePDF"_s, u"PDF"_s, u"Salvar PDF"_s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tlbPreview = KvxViewBuilder::newToolbar(this, u"tlbPreview"_s);
    // Button names come from the action names with the first three letters replaced:
    // actPreviewPrint gives tbtPreviewPrint. Loading and saving a report have actions but no
    // button.
    for (QAction *a : {actPreviewFirstPage, actPreviewPriorPage, actPreviewNextPage, actPreviewLastPage,
                       actPreviewZoomFit, actPreviewZomm100Percent, actPreviewZoomWidth, actPreviewPrint,
                       actPreviewSavePDF, actPreviewClose})
        KvxViewBuilder::addButton(tlbPreview, u"tbt"_s + a->objectName().mid(3), a);
    lblPage = new QLabel(tlbPreview);
    lblPage->setObjectName(u"lblPage"_s);
    lblPage->setContentsMargins(8, 0, 0, 0);
    KvxViewBuilder::addToToolbar(tlbPreview, lblPage);
    layout->addWidget(tlbPreview);

    kvxViewer = new QPrintPreviewWidget(m_printer.get(), this);
    kvxViewer->setObjectName(u"kvxViewer"_s);
    layout->addWidget(kvxViewer, 1);
    connect(kvxViewer, &QPrintPreviewWidget::paintRequested, this, &KvxRBPreviewForm::paintPages);

    const auto on = [](QAction *action, std::function<void()> handler) {
        KvxViewBuilder::onTriggered(action, std::move(handler));
    };
    on(actPreviewFirstPage, [this] { kvxViewer->setCurrentPage(1); });
    // Page numbers start at 1. The update rules disable this action on the first page and the next
    // one on the last, so the sum stays within the document.
    on(actPreviewPriorPage, [this] { kvxViewer->setCurrentPage(kvxViewer->currentPage() - 1); });
    on(actPreviewNextPage, [this] { kvxViewer->setCurrentPage(kvxViewer->currentPage() + 1); });
    on(actPreviewLastPage, [this] { kvxViewer->setCurrentPage(kvxViewer->pageCount()); });
    on(actPreviewZoomFit, [this] { kvxViewer->fitInView(); });
    on(actPreviewZomm100Percent, [this] {
        kvxViewer->setZoomMode(QPrintPreviewWidget::CustomZoom);
        kvxViewer->setZoomFactor(1.0);
    });
    on(actPreviewZoomWidth, [this] { kvxViewer->fitToWidth(); });
    on(actPreviewPrint, [this] { PrintPreview(); });
    on(actPreviewClose, [this] { CloseView(); });
    // Reports are made in code here: there is no report file to load or save.
    on(actPreviewLoadReport, [] {});
    on(actPreviewSaveReport, [] {});
    on(actPreviewSavePDF, [this] { SavePDFClick(); });

    actlMain->setOnUpdate([this] { actlMainUpdate(); });
    // The page number and count change inside the viewer, for example by scrolling, without any
    // action being triggered. Its signal therefore refreshes the buttons and the page label.
    connect(kvxViewer, &QPrintPreviewWidget::previewChanged, this, [this] { actlMain->update(); });
}

void KvxRBPreviewForm::paintPages(QPrinter *printer)
{
    // The viewer may ask for pages before any report has been given; it then gets none.
    if (m_pages)
        m_pages->print(*printer);
}

// Can be called again with another report, which replaces the pages shown. The report is needed
// only during this call, since the pages are kept in m_pages.
void KvxRBPreviewForm::Preview(KvxReport *report)
{
    // Built in a local first: if reading the report's data throws, m_pages still holds the
    // previous report.
    std::optional<vireo::ui::GridPrinter> pages(report->Printer());
    m_pages = std::move(pages);
    // The layout has to be on the printer before updatePreview(), because the viewer lays out its
    // pages by m_printer.
    report->SetUpPrinter(*m_printer);
    kvxViewer->updatePreview();
    kvxViewer->setZoomMode(QPrintPreviewWidget::CustomZoom);
    kvxViewer->setZoomFactor(kInitialZoom);
    show();
}

int KvxRBPreviewForm::PageCount() const { return kvxViewer->pageCount(); }

// Returns false when there is nothing to print or the user cancels. Without pages the dialog is
// not even opened, since the first test decides. A print run that reports 0 is treated as a
// failure and throws.
bool KvxRBPreviewForm::PrintPreview()
{
    if (!m_pages || !ChoosePrinter(*m_printer, this))
        return false;
    if (m_pages->print(*m_printer) == 0)
        throw vireo::db::DataSetError(u"Não foi possível imprimir o relatório."_s);
    // The dialog may have changed paper or orientation.
    kvxViewer->updatePreview();
    return true;
}

void KvxRBPreviewForm::SavePDF(const QString &fileName)
{
    if (!m_pages)
        return;
    // A printer of its own keeps m_printer from being switched to PDF output. The layout is copied
    // from m_printer, so paper or orientation chosen in the print dialog applies to the file as
    // well.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageLayout(m_printer->pageLayout());
    if (m_pages->print(printer) == 0)
        throw vireo::db::DataSetError(u"Não foi possível gravar o arquivo \"%1\"."_s.arg(QDir::toNativeSeparators(fileName)));
}

void KvxRBPreviewForm::SavePDFClick()
{
    const QString fileName = ChoosePdfFile(this);
    if (!fileName.isEmpty())
        SavePDF(fileName);
}

// On page 1 of 5, First and Prior are off, Next and Last are on, and the label reads "Página 1 de
// 5". With no pages the label is empty. Print and PDF depend on m_pages, not on the page count.
void KvxRBPreviewForm::actlMainUpdate()
{
    const int page = kvxViewer->currentPage();
    const int count = kvxViewer->pageCount();
    actPreviewFirstPage->setEnabled(page > 1);
    actPreviewPriorPage->setEnabled(page > 1);
    actPreviewNextPage->setEnabled(page < count);
    actPreviewLastPage->setEnabled(page < count);
    actPreviewPrint->setEnabled(m_pages.has_value());
    actPreviewSavePDF->setEnabled(m_pages.has_value());
    lblPage->setText(count > 0 ? u"Página %1 de %2"_s.arg(page).arg(count) : QString());
}

void KvxRBPreviewForm::showEvent(QShowEvent *event)
{
    // The base class handles the event first; the page is then fitted to the size the viewer has
    // once shown.
    KvxViewForm::showEvent(event);
    kvxViewer->fitInView();
}

bool KvxRBPreviewForm::event(QEvent *event)
{
    // Fits the page again whenever the window becomes active, which replaces a zoom the user had
    // chosen. The event still goes on to the base class.
    if (event->type() == QEvent::WindowActivate)
        kvxViewer->fitInView();
    return KvxViewForm::event(event);
}

} // namespace kvx

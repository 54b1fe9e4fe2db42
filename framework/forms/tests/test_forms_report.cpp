/*
 * Checks a report form against a small real database: which report it picks, its preview page,
 * printing, PDF files and failures. TWorksReport wires a query, a data source, pipelines and
 * reports together, and the KvxReportTest fixture creates the table, registers the database and
 * shows the form. Results are read from the report's Snapshot(), from the page control and the
 * actions, and from the text that the external program pdftotext extracts from written PDFs.
 * Printing never waits for a user, because the tests that print first install a hook in place of
 * the print dialog.
 */
#include "kvx/KvxDBPipeline.h"
#include "kvx/KvxDBReportForm.h"
#include "kvx/KvxDataSource.h"
#include "kvx/KvxPrintDialog.h"
#include "kvx/KvxQuery.h"
#include "kvx/KvxRBPreviewForm.h"
#include "kvx/KvxReport.h"
#include "kvx/MessageRecorder.h"

#include "vireo/db/Database.h"
#include "vireo/db/Session.h"
#include "vireo/test/TestDatabase.h"
#include "vireo/ui/ActionList.h"
#include "vireo/ui/PageControl.h"
#include "vireo/test/ModalDriver.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A report view of the works by district, as a module builds one. Which reports it carries
// is the test's choice.
class TWorksReport : public kvx::KvxDBReportForm
{
public:
    // OtherPipelineOnly has a report, but on a second pipeline. OtherThenOwn creates that report
    // first and the form's own one after it, so a form that simply took its first report would
    // pick the wrong one.
    enum Reports { None, OtherPipelineOnly, OtherThenOwn };

    TWorksReport(QWidget *page, Reports reports, const QString &sql) : KvxDBReportForm(nullptr, page)
    {
        // The query, source, extra pipeline and reports made here have the form as parent and are
        // deleted with it.
        query = new kvx::KvxQuery(this);
        // The class never sets a database on the query; the fixture registers one with Session
        // before it builds a form.
        query->SetKVXOptions(kvx::qtoAutoDatabaseName);
        query->setSql(sql);
        auto *source = new kvx::KvxDataSource(this);
        source->setDataSet(query);
        kvxPipeline->SetDataSource(source);
        if (reports != None) {
            auto *otherPipeline = new kvx::KvxDBPipeline(this);
            // Both pipelines read the same data source, so the two reports differ in their
            // pipeline object and not in the data they could reach.
            otherPipeline->SetDataSource(source);
            other = new kvx::KvxReport(this);
            other->SetPipeline(otherPipeline);
        }
        if (reports == OtherThenOwn) {
            own = new kvx::KvxReport(this);
            own->SetPipeline(kvxPipeline);
            own->Title = u"Obras por bairro"_s;
            // The last field of the VL_AREA entry is set for the column whose sums appear in the
            // group footers and in the summary; NM_OBRA leaves it out and gets none.
            own->Columns = {{u"NM_OBRA"_s, u"Obra"_s, 300},
                            {u"VL_AREA"_s, u"Área"_s, 100, Qt::AlignRight, true}};
            own->GroupField = u"ID_BAIRRO"_s;
            // The caption serves twice: alone as the group's heading, \"Bairro Centro\", and
            // followed by the row count in its footer, \"Bairro Centro: 2\".
            own->GroupCaption = [](const vireo::db::Value &v) { return u"Bairro "_s + v.toString(); };
            // n is the number of works in the whole report, so the four sample rows give \"Total
            // geral: 4\".
            own->SummaryText = [](int n) { return u"Total geral: %1"_s.arg(n); };
        }
        // A second page, so that "the page before" is not merely the first one.
        tbsOther = addPage(u"tbsOther"_s, QString());
    }

    kvx::KvxQuery *query = nullptr;
    kvx::KvxReport *other = nullptr;
    // Stays null unless the form was built with OtherThenOwn. The first test relies on this when
    // it compares Report() with own in every case.
    kvx::KvxReport *own = nullptr;
    QWidget *tbsOther = nullptr;
};

// Ordering by district first keeps the rows of a group together, as the report groups on
// ID_BAIRRO. Within a district the works follow their number.
const QString kWorksSql = u"SELECT ID_OBRA, NM_OBRA, ID_BAIRRO, VL_AREA FROM OBRA ORDER BY ID_BAIRRO, ID_OBRA"_s;

// Needs pdftotext on the path; the final \"-\" sends the text to standard output. If the program
// does not start or takes longer than 30 seconds the result is empty, so the callers' searches
// fail.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

class KvxReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        params = vireo::test::newDatabaseParams(dir);
        db = vireo::db::Database::create(params);
        db.executeCommitted(u"CREATE TABLE OBRA (ID_OBRA INTEGER NOT NULL PRIMARY KEY, NM_OBRA VARCHAR(55), "
                            "ID_BAIRRO VARCHAR(20), VL_AREA DOUBLE PRECISION)"_s);
        const QVariantList rows[] = {{1, u"Escola Municipal"_s, u"Centro"_s, 1200.5},
                                     {2, u"Posto de Saúde"_s, u"Vila Nova"_s, 310.0},
                                     {3, u"Creche"_s, u"Centro"_s, 450.25},
                                     {4, u"Ginásio"_s, u"Jardim"_s, 2000.0}};
        for (const QVariantList &r : rows)
            db.executeCommitted(u"INSERT INTO OBRA VALUES (?, ?, ?, ?)"_s, {r[0], r[1], r[2], r[3]});
        // Registered once the table and its rows exist, and before open() builds a form whose
        // query will look for a database.
        vireo::db::Session::registerDatabase(db);
        page.resize(900, 600);
    }

    void TearDown() override
    {
        // The hook is global and the tests' lambdas capture local variables by reference, so it
        // must not outlive the test. The view goes next, while the database its query uses is
        // still registered. A view the test already deleted is a null QPointer, and deleting null
        // does nothing.
        kvx::SetPrintDialogHook({});
        delete view;
        vireo::db::Session::unregisterDatabase(db);
    }

    TWorksReport *open(TWorksReport::Reports reports, const QString &sql = kWorksSql)
    {
        view = new TWorksReport(&page, reports, sql);
        view->show();
        page.show();
        // Showing takes effect through events, so these run first. The action list is then updated
        // by hand, so the caller finds current enabled states.
        QApplication::processEvents();
        view->actlMain->update();
        return view;
    }

    vireo::test::TempDir dir;
    vireo::db::ConnectionParams params;
    vireo::db::Database db;
    QWidget page;
    // A QPointer turns null when the form is deleted, which lets tests delete the view themselves
    // and lets TearDown() delete whatever is left.
    QPointer<TWorksReport> view;
};

TEST_F(KvxReportTest, PreviewNeedsAReportReadingTheWindowsPipeline)
{
    const struct
    {
        TWorksReport::Reports reports;
        bool enabled;
    } cases[] = {{TWorksReport::None, false}, {TWorksReport::OtherPipelineOnly, false}, {TWorksReport::OtherThenOwn, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.reports));
        open(c.reports);
        EXPECT_EQ(view->actPreview->isEnabled(), c.enabled);
        EXPECT_EQ(view->actPrint->isEnabled(), c.enabled);
        // For the first two cases own is null, so this also demands that a report on another
        // pipeline is not offered as the form's report.
        EXPECT_EQ(view->Report(), view->own);
        delete view;
    }
}

TEST_F(KvxReportTest, ActionsOfTheReportFormAndThePreview)
{
    open(TWorksReport::OtherThenOwn);
    EXPECT_EQ(view->windowTitle(), u"Relatório"_s);
    const struct
    {
        QAction *action;
        const char16_t *caption, *hint;
    } form[] = {{view->actPreview, u"Preview", u"Visualização de impressão"},
                {view->actPrint, u"Impressão", u"Impressão do relatório"},
                {view->actClose, u"X", u"Fechar"}};
    for (const auto &c : form) {
        EXPECT_EQ(c.action->text(), QString::fromUtf16(c.caption));
        EXPECT_EQ(c.action->toolTip(), QString::fromUtf16(c.hint));
    }

    EXPECT_EQ(kvx::KvxCustomViewForm::toolbarItems(view->tlbMain),
              (QStringList{u"tbtPreview"_s, u"tbtPrint"_s, u"tbtSavePDF"_s, u"tbtClose"_s}));

    // trigger() runs the handler before it returns, so the preview form can be fetched on the next
    // line.
    view->actPreview->trigger();
    kvx::KvxRBPreviewForm *preview = view->PreviewForm();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->windowTitle(), u"Visualização da impressão"_s);
    const struct
    {
        const char *name;
        const char16_t *caption, *hint;
    } actions[] = {{"actPreviewFirstPage", u"|<", u"Primeira página"},
                   {"actPreviewPriorPage", u"<", u"Página anterior"},
                   {"actPreviewNextPage", u">", u"Próxima página"},
                   {"actPreviewLastPage", u">|", u"Última página"},
                   {"actPreviewZoomFit", u"F", u"Zoom para página inteira"},
                   {"actPreviewZomm100Percent", u"100", u"Zoom 100%"},
                   {"actPreviewZoomWidth", u"W", u"Zoom para largura da página"},
                   {"actPreviewPrint", u"Pr", u"Imprimir"},
                   {"actPreviewClose", u"PC", u"Fechar visualização da impressão"},
                   {"actPreviewLoadReport", u"", u"Carregar relatório"},
                   {"actPreviewSaveReport", u"", u"Salvar relatório"}};
    for (const auto &c : actions) {
        SCOPED_TRACE(c.name);
        QAction *a = preview->actlMain->action(QString::fromLatin1(c.name));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->text(), QString::fromUtf16(c.caption));
        EXPECT_EQ(a->toolTip(), QString::fromUtf16(c.hint));
    }
    // Loading and saving do nothing, and are not on the toolbar.
    preview->actPreviewLoadReport->trigger();
    preview->actPreviewSaveReport->trigger();
    // The same form must still be open, so neither of the two actions closed or replaced the
    // preview.
    EXPECT_EQ(view->PreviewForm(), preview);
    EXPECT_EQ(preview->tlbPreview->findChild<QWidget *>(u"tbtPreviewLoadReport"_s), nullptr);
    EXPECT_EQ(kvx::KvxViewBuilder::toolbarItems(preview->tlbPreview),
              (QStringList{u"tbtPreviewFirstPage"_s, u"tbtPreviewPriorPage"_s, u"tbtPreviewNextPage"_s,
                           u"tbtPreviewLastPage"_s, u"tbtPreviewZoomFit"_s, u"tbtPreviewZomm100Percent"_s,
                           u"tbtPreviewZoomWidth"_s, u"tbtPreviewPrint"_s, u"tbtPreviewSavePDF"_s,
                           u"tbtPreviewClose"_s, u"lblPage"_s}));
}

TEST_F(KvxReportTest, ClosingThePreviewReturnsToThePageBefore)
{
    open(TWorksReport::OtherThenOwn);
    view->PageControl->setCurrentWidget(view->tbsOther);
    const int pages = view->PageControl->count();
    view->query->open();
    // Row 2 is neither the first nor the last of the four, so a preview that reads all rows and
    // does not put the position back would be noticed.
    view->query->setCurrentRow(2);

    view->actPreview->trigger();
    ASSERT_TRUE(view->PreviewForm());
    EXPECT_EQ(view->PageControl->count(), pages + 1);
    // The preview is an extra page of the same page control, not a window, which is why the page
    // count rises by one.
    EXPECT_EQ(view->PageControl->currentWidget(), view->PreviewPage());
    EXPECT_FALSE(view->PageControl->tabsVisible());
    EXPECT_FALSE(view->query->controlsDisabled());
    EXPECT_EQ(view->query->currentRow(), 2);
    // The whole page once shown; the navigation follows the page.
    EXPECT_EQ(view->PreviewForm()->kvxViewer->zoomMode(), QPrintPreviewWidget::FitInView);
    // Four works fit on one page, so there is no next page to go to once the action list is
    // updated.
    EXPECT_EQ(view->PreviewForm()->PageCount(), 1);
    view->PreviewForm()->actlMain->update();
    EXPECT_FALSE(view->PreviewForm()->actPreviewNextPage->isEnabled());
    // A second preview while one is open shows that one.
    kvx::KvxRBPreviewForm *first = view->PreviewForm();
    // Asking again from tbsMain must not change the remembered page: when the preview closes
    // further down, the form still returns to tbsOther, where the first request was made.
    view->PageControl->setCurrentWidget(view->tbsMain);
    view->PreviewClick();
    EXPECT_EQ(view->PreviewForm(), first);
    EXPECT_EQ(view->PageControl->count(), pages + 1);
    EXPECT_EQ(view->PageControl->currentWidget(), view->PreviewPage());

    view->PreviewForm()->actPreviewClose->trigger();
    // Pending events run before the pages are counted, so a removal put off until after the action
    // has returned is covered too.
    QApplication::processEvents();
    EXPECT_EQ(view->PageControl->count(), pages);
    EXPECT_EQ(view->PageControl->currentWidget(), view->tbsOther);
    EXPECT_FALSE(view->PreviewForm());

    // And again: the remembered page is taken anew each time.
    view->PageControl->setCurrentWidget(view->tbsMain);
    view->actlMain->update();
    view->actPreview->trigger();
    view->PreviewForm()->CloseView();
    EXPECT_EQ(view->PageControl->currentWidget(), view->tbsMain);
}

TEST_F(KvxReportTest, AFailedPreviewRestoresThePage)
{
    // Created before the form opens, so the single message expected below covers opening and
    // previewing together.
    kvx::MessageRecorder recorder;
    // The table does not exist, so reading the data fails after the preview has been requested.
    // Page, page count, data controls and cursor must all be as they were before.
    open(TWorksReport::OtherThenOwn, u"SELECT ID_OBRA, NM_OBRA, ID_BAIRRO, VL_AREA FROM OBRA_QUE_NAO_HA"_s);
    view->PageControl->setCurrentWidget(view->tbsOther);
    const int pages = view->PageControl->count();
    view->actPreview->trigger();
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_EQ(view->PageControl->count(), pages);
    EXPECT_EQ(view->PageControl->currentWidget(), view->tbsOther);
    EXPECT_FALSE(view->PreviewForm());
    EXPECT_FALSE(view->query->controlsDisabled());
    // The override cursor belongs to the application. Null means that none was left set after the
    // failure.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(KvxReportTest, TheViewerOpensAtNinetyPercentThenShowsTheWholePage)
{
    open(TWorksReport::OtherThenOwn);
    QWidget hidden;
    // The preview sits on a widget that is not shown yet, which holds it in its opening state long
    // enough to see the 0.9 zoom. Being a local, hidden takes the preview with it before
    // TearDown() deletes the report.
    auto *preview = new kvx::KvxRBPreviewForm(nullptr, &hidden);
    preview->Preview(view->own);
    EXPECT_EQ(preview->kvxViewer->zoomMode(), QPrintPreviewWidget::CustomZoom);
    EXPECT_DOUBLE_EQ(preview->kvxViewer->zoomFactor(), 0.9);
    hidden.show();
    QApplication::processEvents();
    EXPECT_EQ(preview->kvxViewer->zoomMode(), QPrintPreviewWidget::FitInView);
}

TEST_F(KvxReportTest, GroupsCloseWithTheirCountAndSumsAndTheSummaryAddsAll)
{
    open(TWorksReport::OtherThenOwn);
    const vireo::ui::GridSnapshot grid = view->own->Snapshot();
    QStringList shown;
    // A group heading has one text, while detail rows and group footers have one per column,
    // joined here with a bar. \"Creche|450,25\" is thus a row of two columns.
    for (const auto &r : grid.rows)
        shown << (r.kind == vireo::ui::GridSnapshot::RowKind::Group ? r.text : r.texts.join(u'|'));
    // Centro lists works 1 and 3 and adds 1200,5 and 450,25 to 1650,75. With 2000 from Jardim and
    // 310 from Vila Nova the footer reaches 3960,75.
    EXPECT_EQ(shown, (QStringList{u"Bairro Centro"_s, u"Escola Municipal|1200,5"_s, u"Creche|450,25"_s,
                                  u"Bairro Centro: 2|1650,75"_s, u"Bairro Jardim"_s, u"Ginásio|2000"_s,
                                  u"Bairro Jardim: 1|2000"_s, u"Bairro Vila Nova"_s, u"Posto de Saúde|310"_s,
                                  u"Bairro Vila Nova: 1|310"_s}));
    EXPECT_EQ(grid.footer, (QStringList{u"Total geral: 4"_s, u"3960,75"_s}));
}

TEST_F(KvxReportTest, PrintingGoesThroughThePrintDialogAndPdfKeepsTheText)
{
    open(TWorksReport::OtherThenOwn);
    view->query->open();
    view->query->setCurrentRow(1);

    int asked = 0;
    // The comma expression counts the call and then returns false, which is a user cancelling:
    // PrintClick() has to report that nothing was printed.
    kvx::SetPrintDialogHook([&](QPrinter &) { return ++asked, false; });
    EXPECT_FALSE(view->PrintClick());
    EXPECT_EQ(asked, 1);

    const QString printed = dir.file(u"impresso.pdf"_s);
    kvx::SetPrintDialogHook([&](QPrinter &printer) {
        // The hook receives the printer already set to landscape, so the orientation is chosen
        // before the dialog and not by it.
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    });
    EXPECT_TRUE(view->PrintClick());
    // Printing reads all the rows, yet the query has to be back on row 1 with its controls
    // enabled.
    EXPECT_EQ(view->query->currentRow(), 1);
    EXPECT_FALSE(view->query->controlsDisabled());

    const QString saved = dir.file(u"salvo.pdf"_s);
    // The hook is still installed and would send any output to the first file, so finding the text
    // in this one shows that SavePDF() does not ask.
    view->SavePDF(saved);
    for (const QString &pdf : {printed, saved}) {
        const QString text = pdfText(pdf);
        SCOPED_TRACE(text.toStdString());
        for (const QString &expected : {u"Obras por bairro"_s, u"Posto de Saúde"_s, u"Ginásio"_s, u"Bairro Centro: 2"_s,
                                        u"1650,75"_s, u"Total geral: 4"_s, u"3960,75"_s, u"Página 1 de 1"_s})
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    }

    // From the preview, the same pages.
    const QString fromPreview = dir.file(u"previa.pdf"_s);
    kvx::SetPrintDialogHook([&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fromPreview);
        return true;
    });
    // The hook now in place writes to a third file, so its text can only come from the preview's
    // own print.
    view->actPreview->trigger();
    ASSERT_TRUE(view->PreviewForm());
    EXPECT_TRUE(view->PreviewForm()->PrintPreview());
    EXPECT_TRUE(pdfText(fromPreview).contains(u"Total geral: 4"_s));
}

TEST_F(KvxReportTest, ALongReportRepeatsTheHeadersAndNumbersItsPagesWithTheTitleOnlyOnTheFirst)
{
    // Adds 120 works, numbered 5 to 124, in one new district. With the four from SetUp() that
    // makes 124, the total expected on the last page.
    for (int i = 5; i < 125; ++i)
        db.executeCommitted(u"INSERT INTO OBRA VALUES (?, ?, ?, ?)"_s, {i, u"Obra %1"_s.arg(i), u"Zona Sul"_s, 10.0});
    open(TWorksReport::OtherThenOwn);
    const QString pdf = dir.file(u"longo.pdf"_s);
    view->SavePDF(pdf);
    const QString text = pdfText(pdf);
    // pdftotext ends each page with a form feed. Skipping empty parts drops the piece after the
    // last one, which would otherwise count as a page.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3) << text.toStdString();
    const int count = int(pages.size());
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(pages[i].toStdString());
        EXPECT_TRUE(pages[i].contains(u"Página %1 de %2"_s.arg(i + 1).arg(count)));
        EXPECT_TRUE(pages[i].contains(u"Área"_s)); // the column headers
        // Comparing with i == 0 checks both sides: the title is on the first page and missing from
        // the others. The grand total is tested the same way for the last page.
        EXPECT_EQ(pages[i].contains(u"Obras por bairro"_s), i == 0);
        EXPECT_EQ(pages[i].contains(u"Total geral: 124"_s), i == count - 1);
    }
    EXPECT_TRUE(text.contains(u"Bairro Zona Sul: 120"_s));
    EXPECT_TRUE(text.contains(u"Obra 124"_s));
}

// "Salvar PDF" of the report form and of the preview ask for the file; the dialog adds ".pdf".
TEST_F(KvxReportTest, SavePdfAsksForTheFileNameFromTheFormAndFromThePreview)
{
    open(TWorksReport::OtherThenOwn);
    view->actPreview->trigger();
    ASSERT_TRUE(view->PreviewForm());
    // The preview has an action list of its own, which the form's update in open() does not reach.
    // Without this the enabled check below could read a stale state.
    view->PreviewForm()->actlMain->update();
    const struct
    {
        QAction *action;
        const char16_t *name;
    } cases[] = {{view->PreviewForm()->actPreviewSavePDF, u"da_previa"}, {view->actSavePDF, u"do_relatorio"}};
    for (const auto &c : cases) {
        // The name is typed without an extension, and the file is later looked for as target plus
        // \".pdf\".
        const QString target = dir.file(QString::fromUtf16(c.name));
        SCOPED_TRACE(target.toStdString());
        ASSERT_TRUE(c.action->isEnabled());
        vireo::test::ModalDriver driver([&](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->nameFilters(), QStringList{u"PDF (*.pdf)"_s});
            dialog->findChild<QLineEdit *>(u"fileNameEdit"_s)->setText(target);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        c.action->trigger();
        EXPECT_FALSE(driver.timedOut());
        EXPECT_TRUE(pdfText(target + u".pdf"_s).contains(u"Total geral: 4"_s));
    }
    // Cancelled: nothing written.
    vireo::test::ModalDriver cancel([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    view->actSavePDF->trigger();
    // The two files come from the loop above, so a cancelled dialog must not have added a third.
    EXPECT_EQ(QDir(dir.path()).entryList({u"*.pdf"_s}).size(), 2);
}

// A printer that cannot start is an error, not a silent success.
TEST_F(KvxReportTest, OutputThatCannotBeWrittenIsAnError)
{
    kvx::MessageRecorder recorder;
    open(TWorksReport::OtherThenOwn);
    // The folders in this path are never created, so the printer cannot open its output file.
    const QString nowhere = dir.file(u"nao/existe/relatorio.pdf"_s);
    // SavePDF() passes the failure to its caller, whereas the two print actions below turn it into
    // a message.
    EXPECT_THROW(view->SavePDF(nowhere), std::exception);
    kvx::SetPrintDialogHook([&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(nowhere);
        return true;
    });
    view->actPrint->trigger();
    view->actPreview->trigger();
    ASSERT_TRUE(view->PreviewForm());
    view->PreviewForm()->actlMain->update();
    view->PreviewForm()->actPreviewPrint->trigger();
    // Two identical messages: one from the form's print action and one from the preview's. The
    // exception caught earlier adds none.
    EXPECT_EQ(recorder.texts(), QStringList(2, u"Não foi possível imprimir o relatório."_s));
}

} // namespace

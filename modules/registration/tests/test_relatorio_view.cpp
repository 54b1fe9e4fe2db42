#include "RelatorioPeriodoFixture.h"

#include "kvx/KvxClassRegistry.h"
#include "kvx/KvxDBReportForm.h"
#include "kvx/KvxDBViewForm.h"
#include "kvx/KvxPackage.h"
#include "kvx/KvxRBPreviewForm.h"
#include "kvx/MessageRecorder.h"
#include "vireo/domain/AppPathOverride.h"
#include "vireo/registration/RelatorioPeriodo.h"
#include "vireo/ui/ActionList.h"
#include "vireo/ui/PageControl.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QProcess>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace vireo::registration::test {
namespace {

// Set by the build; LoadPackage looks for the package here.
const QString kPackageDir = QString::fromUtf8(WORKSREG_MODULE_DIR);

// What the registration view finds of the host by name.
class FakeMain : public QWidget
{
public:
    FakeMain()
    {
        // The object names in this constructor are its contract: a lookup by name finds nothing if
        // one is changed.
        setObjectName(u"frmMain"_s);
        auto *status = new QObject(this);
        status->setObjectName(u"stbMain"_s);
        // The second panel names the connected user, and SetUp inserts the USUARIOS row for that
        // same name.
        status->setProperty("Panels", QStringList{QString(), u" Usuário conectado: BETO"_s});
        auto *layout = new QVBoxLayout(this);
        auto *browserHome = new QWidget(this);
        browserHome->setObjectName(u"tshBrowser"_s);
        auto *bl = new QVBoxLayout(browserHome);
        auto *label = new QLabel(browserHome);
        label->setObjectName(u"lblMain"_s);
        bl->addWidget(label);
        auto *browser = new QWidget(browserHome);
        browser->setObjectName(u"wbrMain"_s);
        bl->addWidget(browser);
        layout->addWidget(browserHome);
        // The view opens inside this widget, which takes all the height the layout has to spare.
        page = new QWidget(this);
        layout->addWidget(page, 1);
        resize(1100, 760);
    }
    QWidget *page;
};

// Extracts the text of a PDF with the pdftotext program, which must be on the path. -layout keeps
// columns side by side, and the final "-" sends the text to standard output. If the program cannot
// start or takes more than 30 seconds the result is empty, so a test must look for some text that
// has to be present and not only for text that must be absent.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
    return p.waitForFinished(30000) ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

class RelatorioView : public RelatorioPeriodoDatabase
{
protected:
    void SetUp() override
    {
        // The base class comes first, because the user row and the view below need its database.
        RelatorioPeriodoDatabase::SetUp();
        // The override is static and would outlast this test, so TearDown sets it back.
        vireo::domain::VireoLib::setAppPathOverride(dir.path());
        // Loaded before Create() is called, which looks the class up by its name.
        kvx::KvxPackage::LoadPackage(u"WorksReg50.bpl"_s, kPackageDir);
        // Access level 2 is the lowest that PodeEditar accepts.
        insert(u"USUARIOS"_s, {{u"ID_USUARIO"_s, u"BETO"_s}, {u"TX_NOME"_s, u"BETO"_s}, {u"CS_ACESSO"_s, 2}});
        main = std::make_unique<FakeMain>();
        intf.reset(kvx::KvxClassRegistry::Create(u"TCadastroIntf"_s));
        // The cast gives null for a form of another type, so the assertion below covers both a
        // failed opening and a wrong class.
        view = qobject_cast<kvx::KvxDBViewForm *>(intf->OpenView(1, main->page));
        ASSERT_TRUE(view);
        main->show();
        view->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The view is null if SetUp stopped early or the view has already been deleted. It closes
        // while its host window still exists, then the window goes, then the deletions still
        // queued, and the database is taken down last.
        if (view)
            view->close();
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        vireo::domain::VireoLib::setAppPathOverride(QString());
        RelatorioPeriodoDatabase::TearDown();
    }

    // "Relatório do período" from the list, for March 2026.
    kvx::KvxDBReportForm *openReport()
    {
        // Refreshes the actions' enabled state, which is checked before the trigger.
        view->actlMain->update();
        QAction *open = view->actlMain->action(u"actRelatorioPeriodo"_s);
        EXPECT_TRUE(open && open->isEnabled());
        open->trigger();
        QCoreApplication::processEvents();
        auto *report = view->findChild<kvx::KvxDBReportForm *>(u"frmRelatorioPeriodo"_s);
        if (!report)
            return nullptr;
        // Both dates are set before the report's own actions are refreshed, so callers find
        // Preview and Save as they stand for this period.
        report->findChild<QDateEdit *>(u"dtpDe"_s)->setDate(de());
        report->findChild<QDateEdit *>(u"dtpAte"_s)->setDate(ate());
        report->actlMain->update();
        return report;
    }

    // processEvents() does not carry out deleteLater() here, since no event loop is running; the
    // deferred deletions have to be sent by name.
    void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    kvx::MessageRecorder messages;
    std::unique_ptr<FakeMain> main;
    std::unique_ptr<kvx::KvxModuleInterface> intf;
    // Turns null by itself when the view is deleted, which TearDown relies on.
    QPointer<kvx::KvxDBViewForm> view;
};

TEST_F(RelatorioView, ThePeriodReportAsPdfHoldsEveryDocumentWithItsCountsAndTotals)
{
    kvx::KvxDBReportForm *report = openReport();
    ASSERT_TRUE(report);
    // The report must be on the page now in front, not merely exist somewhere under the view.
    EXPECT_EQ(view->PageControl->currentWidget(), report->parentWidget());
    ASSERT_TRUE(report->actSavePDF->isEnabled());
    const QString pdf = dir.file(u"periodo.pdf"_s);
    report->SavePDF(pdf);
    const QString text = pdfText(pdf);
    SCOPED_TRACE(text.toStdString());

    // The totals the core reads (checked there against the database's own sums), as shown.
    const RelatorioPeriodo::Resumo r = RelatorioPeriodo::resume(db, de(), ate());
    // The locale is named outright so that the expected text does not depend on the machine: 520.5
    // becomes "520,50".
    const auto area = [](double a) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(a, 'f', 2); };
    const QStringList expected{
        u"Alvarás e habite-se emitidos"_s,
        u"de 01/03/2026 a 31/03/2026"_s,
        u"Prefeitura Municipal de São José"_s,
        u"Alvarás emitidos: %1"_s.arg(r.porTipo.at(u"A"_s).quantidade),
        area(r.porTipo.at(u"A"_s).area),
        u"Habite-se parciais: %1"_s.arg(r.porTipo.at(u"HP"_s).quantidade),
        area(r.porTipo.at(u"HP"_s).area),
        u"Habite-se totais: %1"_s.arg(r.porTipo.at(u"HT"_s).quantidade),
        area(r.porTipo.at(u"HT"_s).area),
        u"Total geral: %1"_s.arg(r.geral.quantidade),
        area(r.geral.area),
        u"Página 1 de 1"_s,
        // Rows, accents and all.
        u"RESIDÊNCIA CONCEIÇÃO"_s,
        u"JOSÉ DA CONCEIÇÃO"_s,
        u"CONSTRUTORA ÁGUA VERDE LTDA"_s,
        u"AMPLIAÇÃO DA LOJA"_s,
        u"AVENIDA BRASIL 1500 CASA 2"_s,
        u"31/03/2026"_s,
        u"Parcial"_s,
    };
    // EXPECT and not ASSERT, so one run names every missing text.
    for (const QString &e : expected)
        EXPECT_TRUE(text.contains(e)) << e.toStdString();
    // Fixed text, so the check does not depend wholly on resume(): 520.50 + 60.25 + 120.50.
    EXPECT_EQ(area(r.geral.area), u"701,25"_s);
    // These must be left out of the report. An empty text would pass this loop, but it would
    // already have failed the one above.
    for (const QString &absent : {u"11/2026"_s, u"15/2026"_s, u"16/2026"_s, u"INCOMPLETA"_s})
        EXPECT_FALSE(text.contains(absent)) << absent.toStdString();

    // The page shows the same counts and areas as soon as the period is chosen.
    auto *resumo = report->findChild<QTableWidget *>(u"grdResumo"_s);
    ASSERT_TRUE(resumo);
    QStringList shown;
    // Each line reads heading, count and area, as in "Total geral|5|701,25".
    for (int row = 0; row < resumo->rowCount(); ++row)
        shown << resumo->verticalHeaderItem(row)->text() + u'|' + resumo->item(row, 0)->text() + u'|' +
                     resumo->item(row, 1)->text();
    EXPECT_EQ(shown, (QStringList{u"Alvarás emitidos|3|520,50"_s, u"Habite-se parciais|1|60,25"_s,
                                  u"Habite-se totais|1|120,50"_s, u"Total geral|5|701,25"_s}));
}

// Numbers as wide as their columns print whole: a permit number of 17 characters, a
// certificate number of 15.
TEST_F(RelatorioView, DocumentNumbersOfFullWidthPrintWhole)
{
    const QString alvara = u"PROC-2026/0001234"_s;
    const QString habitese = u"HAB-2026/000123"_s;
    // The new work's key ties the certificate below to it.
    const int obra = addWork(u"11144477735"_s, QDate(2026, 3, 20),
                             {{u"ID_ALVARA"_s, alvara}, {u"DT_ALVARA"_s, QDateTime(QDate(2026, 3, 4), QTime(0, 0))}});
    addCertificate(obra, habitese, u"P"_s, QDateTime(QDate(2026, 3, 5), QTime(0, 0)), 10.0);
    kvx::KvxDBReportForm *report = openReport();
    ASSERT_TRUE(report);
    const QString pdf = dir.file(u"periodo.pdf"_s);
    report->SavePDF(pdf);
    const QString text = pdfText(pdf);
    // A number cut short or wrapped onto a second line would not be found as one piece of text.
    EXPECT_TRUE(text.contains(alvara)) << text.toStdString();
    EXPECT_TRUE(text.contains(habitese)) << text.toStdString();
}

TEST_F(RelatorioView, PreviewAndCloseGoBackPageByPage)
{
    // Remembered before the report opens, to compare with the page that returns once it closes.
    QWidget *list = view->PageControl->currentWidget();
    kvx::KvxDBReportForm *report = openReport();
    ASSERT_TRUE(report);
    ASSERT_TRUE(report->actPreview->isEnabled());
    // Pictures are written only when this variable names a directory; the checks run either way.
    const QString target = qEnvironmentVariable("VIREO_SCREENSHOT_DIR");
    if (!target.isEmpty()) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(view->grab().toImage().save(target + u"/period-report-form.png"_s, "PNG"));
    }
    report->actPreview->trigger();
    QCoreApplication::processEvents();
    kvx::KvxRBPreviewForm *preview = report->PreviewForm();
    ASSERT_TRUE(preview);
    // The preview is a page of the report's own control, so the view's control stays on the report
    // meanwhile.
    EXPECT_EQ(report->PageControl->currentWidget(), report->PreviewPage());
    EXPECT_EQ(preview->PageCount(), 1);

    // The README's pictures: the period chosen, then its preview.
    if (!target.isEmpty()) {
        preview->actPreviewZoomWidth->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(view->grab().toImage().save(target + u"/period-report.png"_s, "PNG"));
    }

    preview->actPreviewClose->trigger();
    // Until this runs the closed form may still exist, and the page and child checks after each
    // close would see it.
    flushDeletes();
    EXPECT_EQ(report->PageControl->currentWidget(), report->tbsMain);
    report->actClose->trigger();
    flushDeletes();
    EXPECT_EQ(view->PageControl->currentWidget(), list);
    // Without a name, findChild matches any report form at any depth, so this proves the form is
    // gone and not just hidden.
    EXPECT_FALSE(view->findChild<kvx::KvxDBReportForm *>());
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.texts().join(u'\n').toStdString();
}

TEST_F(RelatorioView, AReversedPeriodIsRefusedAndAnEmptyOneGivesZeroTotals)
{
    kvx::KvxDBReportForm *report = openReport();
    ASSERT_TRUE(report);
    // Swaps the dates openReport() set, giving 31 March to 1 March.
    report->findChild<QDateEdit *>(u"dtpDe"_s)->setDate(ate());
    report->findChild<QDateEdit *>(u"dtpAte"_s)->setDate(de());
    // Taken before the trigger, to show that the refusal adds no preview page.
    const int pages = report->PageControl->count();
    report->actPreview->trigger();
    // Comparing the whole list also proves that the message came only once.
    EXPECT_EQ(messages.texts(), QStringList{u"A data inicial deve ser anterior ou igual à data final."_s});
    EXPECT_EQ(report->PageControl->count(), pages);
    EXPECT_EQ(report->PageControl->currentWidget(), report->tbsMain);

    // A period without documents is a report of nothing, with its zero totals.
    report->findChild<QDateEdit *>(u"dtpDe"_s)->setDate(QDate(2025, 1, 1));
    report->findChild<QDateEdit *>(u"dtpAte"_s)->setDate(QDate(2025, 12, 31));
    const QString pdf = dir.file(u"vazio.pdf"_s);
    report->SavePDF(pdf);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u"Total geral: 0"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"0,00"_s)) << text.toStdString();
}

} // namespace
} // namespace vireo::registration::test

/*
 * Builds the report of permits and certificates issued between two dates, with a small summary
 * table above it. The constructor wires query, data source, pipeline and report together and
 * proposes last month. Changing a date refreshes the summary through AtualizaResumo, and
 * BeforeReport opens the query again for the report itself. Both go through AbrePeriodo and share
 * the one query, so its rows belong to whichever of them ran last. Abre hosts the form in a
 * temporary page of an existing view and removes that page on closing.
 */
#include "TfrmRelatorioPeriodo.h"

#include "kvx/KvxCustomViewForm.h"
#include "kvx/KvxDBPipeline.h"
#include "kvx/KvxDataSource.h"
#include "kvx/KvxGuard.h"
#include "kvx/KvxQuery.h"
#include "kvx/KvxReport.h"

#include "vireo/domain/VireoLib.h"
#include "vireo/registration/RelatorioPeriodo.h"
#include "vireo/ui/PageControl.h"

#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

using namespace Qt::StringLiterals;
using vireo::registration::RelatorioPeriodo;

TfrmRelatorioPeriodo::TfrmRelatorioPeriodo(QWidget *owner, QWidget *parent) : KvxDBReportForm(owner, parent)
{
    setObjectName(u"frmRelatorioPeriodo"_s);
    pnlTitle->setText(u"Alvarás e habite-se emitidos no período"_s);

    queRelatorio = new kvx::KvxQuery(this);
    queRelatorio->setObjectName(u"queRelatorio"_s);
    queRelatorio->SetKVXOptions(kvx::qtoAutoDatabaseName);
    queRelatorio->setSql(RelatorioPeriodo::sql());
    // The field keeps its stored code, which the grouping and the summary work with; only the text
    // shown is replaced.
    queRelatorio->addField(u"TP_DOCUMENTO"_s)->onGetText = [](const vireo::db::Field &f, QString &text, bool) {
        text = RelatorioPeriodo::tipoDoDocumento(f.asString());
    };
    queRelatorio->addField(u"DT_DOCUMENTO"_s)->setDisplayFormat(u"dd/mm/yyyy"_s);
    queRelatorio->addField(u"VL_AREA"_s)->setDisplayFormat(u"#,##0.00"_s);
    dsrRelatorio = new kvx::KvxDataSource(this);
    dsrRelatorio->setObjectName(u"dsrRelatorio"_s);
    dsrRelatorio->setDataSet(queRelatorio);
    kvxPipeline->SetDataSource(dsrRelatorio);

    rptPeriodo = new kvx::KvxReport(this);
    rptPeriodo->setObjectName(u"rptPeriodo"_s);
    rptPeriodo->SetPipeline(kvxPipeline);
    rptPeriodo->Columns = {
        {u"TP_DOCUMENTO"_s, u"Tipo"_s, 45},
        // Wide enough for a permit number of 17 characters.
        {u"NU_DOCUMENTO"_s, u"Número"_s, 105},
        {u"DT_DOCUMENTO"_s, u"Data"_s, 62},
        {u"NM_OBRA"_s, u"Obra"_s, 175},
        {u"NM_RESPONSAVEL"_s, u"Responsável"_s, 215},
        {u"TX_ENDERECO_OBRA"_s, u"Endereço da obra"_s, 185},
        {u"VL_AREA"_s, u"Área (m²)"_s, 62, Qt::AlignRight, true},
    };
    rptPeriodo->GroupField = u"TP_DOCUMENTO"_s;
    // Receives the group's stored code and turns it into the kind's name, the same naming the
    // summary table uses for its row headers.
    rptPeriodo->GroupCaption = [](const vireo::db::Value &v) { return RelatorioPeriodo::nomeDoTipo(v.toString()); };
    rptPeriodo->SummaryText = [](int n) { return u"Total geral: %1"_s.arg(n); };

    auto *criteria = new QWidget(tbsMain);
    criteria->setObjectName(u"pnlPeriodo"_s);
    criteria->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *grid = new QGridLayout(criteria);
    grid->setContentsMargins(12, 12, 12, 12);
    const auto dateEdit = [criteria](const QString &name, const QDate &date) {
        auto *e = new QDateEdit(date, criteria);
        e->setObjectName(name);
        e->setCalendarPopup(true);
        e->setDisplayFormat(u"dd/MM/yyyy"_s);
        return e;
    };
    // The month just gone: what the city hall is asked about.
    const QDate today = QDate::currentDate();
    // Both limits are derived from the first of the current month. On 15 March 2024 that is 1
    // March, so the period runs from 1 February to 29 February; in January it falls in December of
    // the year before.
    const QDate firstOfMonth(today.year(), today.month(), 1);
    dtpDe = dateEdit(u"dtpDe"_s, firstOfMonth.addMonths(-1));
    dtpAte = dateEdit(u"dtpAte"_s, firstOfMonth.addDays(-1));
    grid->addWidget(new QLabel(u"Período de"_s, criteria), 0, 0);
    grid->addWidget(dtpDe, 0, 1);
    grid->addWidget(new QLabel(u"até"_s, criteria), 0, 2);
    grid->addWidget(dtpAte, 0, 3);
    // The row order is fixed here and relied on in AtualizaResumo: A, HP, HT, then the grand
    // total. Changing the headers means changing the tipos array there as well.
    grdResumo = new QTableWidget(4, 2, criteria);
    grdResumo->setObjectName(u"grdResumo"_s);
    grdResumo->setHorizontalHeaderLabels({u"Quantidade"_s, u"Área (m²)"_s});
    grdResumo->setVerticalHeaderLabels({RelatorioPeriodo::nomeDoTipo(u"A"_s), RelatorioPeriodo::nomeDoTipo(u"HP"_s),
                                        RelatorioPeriodo::nomeDoTipo(u"HT"_s), u"Total geral"_s});
    grdResumo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdResumo->setSelectionMode(QAbstractItemView::NoSelection);
    grdResumo->setFocusPolicy(Qt::NoFocus);
    grdResumo->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdResumo->horizontalHeader()->setDefaultSectionSize(110);
    grdResumo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdResumo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->addWidget(grdResumo, 1, 0, 1, 5, Qt::AlignLeft);
    grid->setColumnStretch(4, 1);
    insertIntoPage(tbsMain, criteria);

    // Date changes made before the form is loaded are ignored; FormCreate fills the summary the
    // first time.
    for (QDateEdit *e : {dtpDe, dtpAte})
        connect(e, &QDateEdit::dateChanged, this, [this] {
            if (isLoaded())
                kvx::RunGuarded([this] { AtualizaResumo(); });
        });
}

// The query is closed before its parameters change and opened again afterwards, so its rows match
// the dates now in the two editors.
void TfrmRelatorioPeriodo::AbrePeriodo()
{
    queRelatorio->close();
    RelatorioPeriodo::preparaParametros(*queRelatorio, dtpDe->date(), dtpAte->date());
    queRelatorio->open();
}

// Clears the table before checking the period, so figures of an earlier period never stay beside
// dates they do not belong to. validaPeriodo returns an empty text when the period is acceptable.
void TfrmRelatorioPeriodo::AtualizaResumo()
{
    grdResumo->clearContents();
    // A period being typed (the start after the end) shows nothing until it makes sense.
    if (!RelatorioPeriodo::validaPeriodo(dtpDe->date(), dtpAte->date()).isEmpty())
        return;
    AbrePeriodo();
    const RelatorioPeriodo::Resumo r = RelatorioPeriodo::resume(*queRelatorio);
    const vireo::db::FormatSettings &formats = queRelatorio->formatSettings();
    const auto row = [&](int at, const RelatorioPeriodo::Total &t) {
        auto *count = new QTableWidgetItem(QString::number(t.quantidade));
        // Uses the query's own format settings and the same pattern as VL_AREA, so areas look
        // alike in the summary and in the report.
        auto *area = new QTableWidgetItem(formats.formatFloat(t.area, u"#,##0.00"_s));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        area->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdResumo->setItem(at, 0, count);
        grdResumo->setItem(at, 1, area);
    };
    const QString tipos[] = {u"A"_s, u"HP"_s, u"HT"_s};
    for (int i = 0; i < 3; ++i) {
        // A kind with no documents in the period may be absent from porTipo; it then gets a
        // default Total, so its row is filled instead of left blank.
        const auto t = r.porTipo.find(tipos[i]);
        row(i, t == r.porTipo.end() ? RelatorioPeriodo::Total{} : t->second);
    }
    row(3, r.geral);
    // Exactly its four rows, however wide the kinds' names are in this font.
    const int frame = 2 * grdResumo->frameWidth();
    // Header, cells and both frame edges are added up. With a 120 pixel row header, two columns of
    // 110 and a frame of 1, the width is 120 + 220 + 2 = 342. The scroll bars are switched off, so
    // a smaller size would cut cells off.
    grdResumo->setFixedSize(grdResumo->verticalHeader()->sizeHint().width() + grdResumo->horizontalHeader()->length() + frame,
                            grdResumo->horizontalHeader()->sizeHint().height() + grdResumo->verticalHeader()->length() + frame);
}

// The city hall's name is read once here and kept for the page header that BeforeReport fills.
void TfrmRelatorioPeriodo::FormCreate()
{
    KvxDBReportForm::FormCreate();
    m_prefeitura = vireo::domain::VireoLib::PegaDadosPrefeitura().NmPrefeitura;
    AtualizaResumo();
}

// AtualizaResumo leaves the query alone when the period is not valid, so it may still hold the
// rows of earlier dates. Opening it again here ties the rows to the same dates the title prints.
void TfrmRelatorioPeriodo::BeforeReport()
{
    const QDate de = dtpDe->date();
    const QDate ate = dtpAte->date();
    AbrePeriodo();
    rptPeriodo->Title = u"Alvarás e habite-se emitidos\nde %1 a %2"_s.arg(de.toString(u"dd/MM/yyyy"_s),
                                                                         ate.toString(u"dd/MM/yyyy"_s));
    rptPeriodo->PageHeader.left = m_prefeitura;
    rptPeriodo->PageHeader.right =
        u"Emitido em "_s + QDateTime::currentDateTime().toString(u"dd/MM/yyyy hh:mm"_s);
}

// The page is the report's parent widget, so deleting the page deletes the report too. The
// returned pointer is therefore valid only until the report closes.
TfrmRelatorioPeriodo *TfrmRelatorioPeriodo::Abre(kvx::KvxCustomViewForm *view)
{
    vireo::ui::PageControl *pages = view->PageControl;
    const int before = pages->currentIndex();
    auto *page = new QWidget;
    page->setObjectName(u"tshRelatorioPeriodo"_s);
    pages->addPage(page, QString());
    try {
        auto *report = new TfrmRelatorioPeriodo(view, page);
        report->SetAccessLevel(view->AccessLevel());
        // The earlier page is made current before this one is removed. The tab is looked up by
        // widget, since its index may have shifted meanwhile. deleteLater is needed because the
        // report, a child of the page, is still running its close handling.
        report->setOnClose([pages, page, before](kvx::KvxViewForm *, kvx::TCloseAction &) {
            pages->setCurrentIndex(before);
            pages->removeTab(pages->indexOf(page));
            page->deleteLater();
        });
        pages->setCurrentWidget(page);
        report->show();
        return report;
    } catch (...) {
        // If creating or showing the report throws, the half-built page is taken out and deleted,
        // the earlier page comes back and the caller still receives the exception.
        pages->removeTab(pages->indexOf(page));
        delete page;
        pages->setCurrentIndex(before);
        throw;
    }
}

// The period report of permits and certificates on a sample register of N works spread over
// two years: the report's statement for a month and for a year beside the bare counts of the
// same documents, and the report generated for the preview and written as PDF. Run by hand:
//   build/bin/bench_period_report [works in the register]
//   build/bin/bench_period_report 100000
#include "kvx/KvxDBPipeline.h"
#include "kvx/KvxDataSource.h"
#include "kvx/KvxQuery.h"
#include "kvx/KvxReport.h"

#include "vireo/db/Database.h"
#include "vireo/db/Session.h"
#include "vireo/domain/ReferenceData.h"
#include "vireo/domain/RegistroExemplo.h"
#include "vireo/domain/Schema.h"
#include "vireo/registration/RelatorioPeriodo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace vireo;
using vireo::registration::RelatorioPeriodo;

namespace {

// A fixed day instead of today, so the sample does not depend on when the program runs. Both
// periods measured in main end before it, on 31 May 2026.
const QDate kReferencia(2026, 6, 15);

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// The bare counts: permits and certificates of the period, straight from their tables.
double contagemPura(db::Database &db, const QDate &de, const QDate &ate, int &documentos)
{
    // The last day is inclusive, so the upper bound is midnight of the following day, compared
    // with <. For May 2026 the range runs from 1 May 00:00 up to but excluding 1 June 00:00, and a
    // document dated 31 May with a time of day still counts.
    const std::vector<QVariant> limites{QDateTime(de, QTime(0, 0)), QDateTime(ate.addDays(1), QTime(0, 0))};
    QElapsedTimer t;
    t.start();
    // The time returned covers both counts, and their sum goes out through documentos.
    documentos = db.scalar(u"SELECT COUNT(*) FROM OBRA WHERE DT_ALVARA >= ? AND DT_ALVARA < ?"_s, limites).toInt() +
                 db.scalar(u"SELECT COUNT(*) FROM HABITESE WHERE DT_HABITESE >= ? AND DT_HABITESE < ?"_s, limites).toInt();
    return ms(t);
}

// Measures one period in three steps: the bare counts, the summary statement, then the full report
// and its PDF. The two document totals are printed side by side for the reader to compare; the
// code does not check that they agree.
void periodo(db::Database &db, const char *nome, const QDate &de, const QDate &ate, const QString &pdf)
{
    int documentos = 0;
    const double pura = contagemPura(db, de, ate, documentos);
    QElapsedTimer t;
    t.start();
    const RelatorioPeriodo::Resumo r = RelatorioPeriodo::resume(db, de, ate);
    const double resumo = ms(t);
    std::printf("%-6s %6d documents: statement %8.1f ms   (bare counts %7.1f ms, %d documents)\n", nome,
                r.geral.quantidade, resumo, pura, documentos);

    kvx::KvxQuery query;
    query.setDatabase(db);
    query.setSql(RelatorioPeriodo::sql());
    query.addField(u"DT_DOCUMENTO"_s)->setDisplayFormat(u"dd/mm/yyyy"_s);
    query.addField(u"VL_AREA"_s)->setDisplayFormat(u"#,##0.00"_s);
    // Fills in the period on the query's parameters, so it has to come after setSql and before
    // open.
    RelatorioPeriodo::preparaParametros(query, de, ate);
    kvx::KvxDataSource source;
    source.setDataSet(&query);
    kvx::KvxDBPipeline pipeline;
    pipeline.SetDataSource(&source);
    kvx::KvxReport report;
    report.SetPipeline(&pipeline);
    report.Title = u"Alvarás e habite-se emitidos"_s;
    report.Columns = {{u"TP_DOCUMENTO"_s, u"Tipo"_s, 45},         {u"NU_DOCUMENTO"_s, u"Número"_s, 60},
                      {u"DT_DOCUMENTO"_s, u"Data"_s, 62},         {u"NM_OBRA"_s, u"Obra"_s, 190},
                      {u"NM_RESPONSAVEL"_s, u"Responsável"_s, 230}, {u"TX_ENDERECO_OBRA"_s, u"Endereço"_s, 200},
                      {u"VL_AREA"_s, u"Área (m²)"_s, 62, Qt::AlignRight, true}};
    // Groups on the document type, which is also the first column.
    report.GroupField = u"TP_DOCUMENTO"_s;

    // Everything up to here is setup and stays untimed. The generation time covers running the
    // query and building the pages, and it is taken before any output is written.
    t.restart();
    query.open();
    const vireo::ui::GridPrinter pages = report.Printer();
    const double gera = ms(t);
    t.restart();
    // Constructing and configuring the printer counts towards the PDF time. The pages built above
    // are reused, so the report is not generated again.
    QPrinter printer(QPrinter::HighResolution);
    report.SetUpPrinter(printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    const int paginas = pages.print(printer);
    const double escreve = ms(t);
    // The file size is read after printing and divided as an integer: 2,500 bytes are shown as 2
    // KB.
    std::printf("       report generated %8.1f ms (goal: a month under 1000 ms); PDF of %d pages %8.1f ms, %lld KB\n",
                gera, paginas, escreve, QFileInfo(pdf).size() / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    // Writes back the caller's platform, or offscreen when it is unset or empty. This must precede
    // QApplication, which loads the platform plugin.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int obras = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;

    QTemporaryDir dir;
    db::ConnectionParams params;
    params.serverName = dir.filePath(u"bench.fdb"_s);
    params.userName = u"SYSDBA"_s;
    db::Database db = db::Database::create(params);
    // The order matters: the tables have to exist before the reference data is loaded, and both
    // are in place before the sample register is written.
    domain::Schema::cria(db);
    domain::ReferenceData::carrega(db);
    db::Session::registerDatabase(db);

    QElapsedTimer t;
    t.start();
    const domain::ResumoExemplo amostra = domain::RegistroExemplo::grava(db, obras, u"ADMIN"_s, kReferencia);
    std::printf("sample register: %d works, %d permits, %d + %d certificates, written in %.1f s\n", amostra.obras,
                amostra.alvaras, amostra.habitesesParciais, amostra.habitesesTotais, ms(t) / 1000);

    // Both periods run on the same register, and this month is the last one of the year measured
    // next.
    periodo(db, "month", QDate(2026, 5, 1), QDate(2026, 5, 31), dir.filePath(u"mes.pdf"_s));
    periodo(db, "year", QDate(2025, 6, 1), QDate(2026, 5, 31), dir.filePath(u"ano.pdf"_s));
    // Taken out of the session while db is still alive, since db is destroyed only when main
    // returns.
    db::Session::unregisterDatabase(db);
    return 0;
}

// The registration view over the sample register of 100,000 works (RegistroExemplo: owners,
// links, permits and certificates spread over two years, as `criar-banco --exemplo` makes
// them): opening the list of one month and of every
// work to the first painted page, scrolling, sorting and opening the form on a work, each
// beside the same statement run through the data layer alone; and what the row key CHAVE
// (a GEN_SELECT value drawn per row) costs when every row is read.
// Run by hand (no display needed):
//   build/bin/bench_registration [works]
#include "kvx/KvxClassRegistry.h"
#include "kvx/KvxDBViewForm.h"
#include "kvx/KvxModuleInterface.h"
#include "kvx/KvxPackage.h"
#include "kvx/KvxQuery.h"
#include "kvx/KvxdxDBGrid.h"
#include "kvx/MessageRecorder.h"
#include "vireo/db/Database.h"
#include "vireo/db/Query.h"
#include "vireo/db/Session.h"
#include "vireo/domain/AppPathOverride.h"
#include "vireo/domain/CriaBanco.h"
#include "vireo/domain/RegistroExemplo.h"
#include "vireo/registration/CadastroSql.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

using namespace vireo;
using namespace Qt::StringLiterals;

namespace {

double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// The view opens on this month: the sample is made up to today, so that both read the same
// month.
const QDate kHoje = QDate::currentDate();

// The master statement through the data layer alone: open, first packet (a page), and every
// row when asked.
struct Bare
{
    double open = 0, all = 0;
    int rows = 0;
};
Bare bare(const QString &sql, const QDateTime &inicio, const QDateTime &fim, bool todas)
{
    db::Query q;
    q.setSql(sql);
    q.paramByName(u"DT_INICIO"_s).setValue(inicio);
    q.paramByName(u"DT_FIM"_s).setValue(fim);
    Bare b;
    QElapsedTimer t;
    t.start();
    q.open();
    b.open = ms(t);
    if (todas) {
        t.restart();
        b.rows = q.recordCount();
        b.all = ms(t);
    }
    return b;
}

void print(const char *what, double ms, const char *anchor, double anchorMs)
{
    std::printf("%-52s %9.1f ms   (%s: %.1f ms)\n", what, ms, anchor, anchorMs);
}

void paint(kvx::KvxDBViewForm *view)
{
    QCoreApplication::processEvents();
    view->repaint();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int obras = argc > 1 ? std::atoi(argv[1]) : 100000;

    QTemporaryDir dir;
    db::ConnectionParams params;
    // VIREO_BENCH_DB keeps the register for a look with isql afterwards.
    const QString keep = qEnvironmentVariable("VIREO_BENCH_DB");
    params.serverName = keep.isEmpty() ? dir.filePath(u"bench.fdb"_s) : keep;
    params.userName = u"SYSDBA"_s;
    // The administrator BENCH is the user the status bar names.
    db::Database db = domain::CriaBanco(params, u"BENCH"_s, domain::GeraSenha());
    QElapsedTimer t;
    t.start();
    const domain::ResumoExemplo r = domain::RegistroExemplo::grava(db, obras, u"BENCH"_s, kHoje);
    std::printf("sample register of %d works, %d owners, %d permits, %d certificates made in %.1f s\n", r.obras,
                r.responsaveis, r.alvaras, r.habitesesParciais + r.habitesesTotais, ms(t) / 1000);
    db::Session::registerDatabase(db);
    // The user's grid layout goes to the scratch folder, not beside the program.
    domain::VireoLib::setAppPathOverride(dir.path());
    kvx::MessageRecorder messages;

    const QDateTime mesInicio(QDate(kHoje.year(), kHoje.month(), 1), QTime(0, 0));
    const QDateTime mesFim(QDate(kHoje.year(), kHoje.month(), kHoje.daysInMonth()), QTime(0, 0));
    const QDateTime todosInicio(QDate(1900, 1, 1), QTime(0, 0));
    const QDateTime todosFim(QDate::currentDate(), QTime(0, 0));
    const QString sql = registration::CadastroSql::master();

    // Warm the engine's cache once, so both sides read from memory.
    bare(sql, todosInicio, todosFim, true);
    // Indexes made on empty tables keep a selectivity of 0 until their statistics are
    // recomputed (a restore does it): the engine then reads every link and sorts.
    const Bare stale = bare(sql, mesInicio, mesFim, true);
    for (const db::Row &r : db.queryAll(u"SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
                                        u"WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"_s))
        db.executeCommitted(u"SET STATISTICS INDEX "_s + r[0].toString());
    std::printf("statement of this month with the statistics of empty tables: %.1f ms; recomputed for the rest\n",
                stale.open + stale.all);

    // The view, as the host opens it.
    kvx::KvxPackage::LoadPackage(u"WorksReg50.bpl"_s, QString::fromUtf8(WORKSREG_MODULE_DIR));
    QWidget main;
    auto *status = new QObject(&main);
    status->setObjectName(u"stbMain"_s);
    status->setProperty("Panels", QStringList{QString(), u" Usuário conectado: BENCH"_s});
    auto *layout = new QVBoxLayout(&main);
    auto *page = new QWidget(&main);
    layout->addWidget(page);
    main.resize(1100, 760);
    main.show();
    std::unique_ptr<kvx::KvxModuleInterface> intf(kvx::KvxClassRegistry::Create(u"TCadastroIntf"_s));

    const Bare mes = bare(sql, mesInicio, mesFim, true);
    t.restart();
    auto *view = static_cast<kvx::KvxDBViewForm *>(intf->OpenView(1, page));
    view->show();
    paint(view);
    const double abre = ms(t);
    std::printf("this month: %d rows\n", mes.rows);
    print("open the view on this month, first page painted", abre, "statement opened", mes.open);
    print("", 0, "statement, every row of the month", mes.open + mes.all);

    auto *ano = view->findChild<QComboBox *>(u"cmbAno"_s);
    auto *mesCombo = view->findChild<QComboBox *>(u"cmbMes"_s);
    mesCombo->setCurrentIndex(kHoje.month() == 1 ? 2 : 1);
    paint(view);
    t.restart();
    mesCombo->setCurrentIndex(kHoje.month());
    paint(view);
    print("choose a month, first page painted", ms(t), "statement opened", mes.open);

    const Bare todos = bare(sql, todosInicio, todosFim, true);
    t.restart();
    ano->setCurrentIndex(0);
    paint(view);
    print("choose <todos>, first page painted", ms(t), "statement opened", todos.open);

    // Scrolling reads the rows as they come into view.
    QTreeView *tree = view->kvxDBGrid->view();
    QScrollBar *bar = tree->verticalScrollBar();
    int paginas = 0;
    t.restart();
    for (int i = 0; i < 50 && bar->value() < bar->maximum(); ++i) {
        bar->setValue(bar->value() + bar->pageStep());
        tree->viewport()->repaint();
        ++paginas;
    }
    print("scroll 50 pages of <todos>, per page", ms(t) / std::max(1, paginas), "statement, per 200 rows",
          todos.all / std::max(1, todos.rows / 200));

    t.restart();
    view->kvxDBGrid->sortBy(u"NM_OBRA"_s, false);
    view->kvxDBGrid->rearrange();
    paint(view);
    print("sort <todos> by the work's name, painted", ms(t), "statement, every row", todos.open + todos.all);

    // The form on a work: its owner, work, link, certificates and the owner's works.
    kvx::KvxQuery *obra = view->findChild<kvx::KvxQuery *>(u"queObra"_s);
    view->kvxMasterQuery->setCurrentRow(view->kvxMasterQuery->currentRow() + 7);
    paint(view);
    db::Query detalhe;
    detalhe.setSql(registration::CadastroSql::obra());
    detalhe.paramByName(u"ID_OBRA"_s).setValue(view->kvxMasterQuery->fieldByName(u"ID_OBRA"_s)->value());
    QElapsedTimer b;
    b.start();
    detalhe.open();
    const double detalheMs = ms(b);
    t.restart();
    view->findChild<QAction *>(u"actDadosObra"_s)->trigger();
    view->kvxMasterQuery->next();
    paint(view);
    print("open the form on a work (details follow), painted", ms(t), "work statement alone", detalheMs);
    if (obra->fieldByName(u"ID_OBRA"_s)->asInteger() != view->kvxMasterQuery->fieldByName(u"ID_OBRA"_s)->asInteger())
        std::printf("!! the form does not show the list's work\n");

    // What CHAVE costs: the same rows without the generator.
    QString semChave = sql;
    semChave.replace(u"GEN_ID (GEN_SELECT, 1) AS CHAVE, "_s, QString());
    // Best of three each, alternating, against the noise of a shared machine.
    Bare semGen, comGen;
    semGen.open = comGen.open = 1e12;
    for (int i = 0; i < 3; ++i) {
        const Bare s1 = bare(semChave, todosInicio, todosFim, true);
        const Bare c1 = bare(sql, todosInicio, todosFim, true);
        if (s1.open + s1.all < semGen.open + semGen.all)
            semGen = s1;
        if (c1.open + c1.all < comGen.open + comGen.all)
            comGen = c1;
    }
    std::printf("every row of <todos> (%d): with CHAVE %.1f ms, without %.1f ms: GEN_SELECT costs %.1f ms "
                "(%.2f us per row)\n",
                comGen.rows, comGen.open + comGen.all, semGen.open + semGen.all,
                (comGen.open + comGen.all) - (semGen.open + semGen.all),
                ((comGen.open + comGen.all) - (semGen.open + semGen.all)) * 1000 / std::max(1, comGen.rows));

    view->close();
    if (!messages.texts().isEmpty())
        std::printf("messages: %s\n", qPrintable(messages.summary()));
    intf.reset();
    db::Session::unregisterDatabase(db);
    return 0;
}

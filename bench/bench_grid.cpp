// A data grid over a query of 100,000 rows (the works list's kind of columns): opening to the
// first painted page, scrolling page by page to the end (rows read from the server as they
// come into view) and back, sorting, grouping and exporting, with the time per painted page.
// Run by hand (no display needed):
//   build/bin/bench_grid [rows]
#include "vireo/db/Database.h"
#include "vireo/db/DataSource.h"
#include "vireo/db/Query.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/ui/DataGrid.h"
#include "vireo/ui/GridExport.h"
#include "vireo/ui/GridTreeModel.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

using namespace vireo;

namespace {

double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// Holds one time in milliseconds per scrolled page, in scroll order. scroll fills it and print
// summarises it.
struct PageTimes
{
    std::vector<double> times;
    void print(const char *what) const
    {
        if (times.empty())
            return;
        // Sorts a copy, so the recorded order survives the call. The last element is then the
        // maximum, and the p99 is picked by rank without interpolation: 200 pages give index
        // int(199 * 0.99) = 197, and a single page gives index 0. The early return on an empty
        // list keeps the division and s.back() valid.
        std::vector<double> s = times;
        std::sort(s.begin(), s.end());
        double sum = 0;
        for (double v : s)
            sum += v;
        std::printf("%-34s %6zu pages  mean %7.2f ms  p99 %7.2f ms  max %7.2f ms\n", what, s.size(), sum / double(s.size()),
                    s[size_t(double(s.size() - 1) * 0.99)], s.back());
    }
};

// Moves the rows by one page at a time until the scroll bar stops, painting each page.
PageTimes scroll(QTreeView *view, bool down)
{
    PageTimes out;
    QScrollBar *bar = view->verticalScrollBar();
    // QScrollBar clamps setValue to its range, so at either end the value stays where it was and
    // the loop stops. That last step is timed too, so the result holds at least one entry even
    // when nothing can scroll. The counter only bounds the loop.
    for (int guard = 0; guard < 1000000; ++guard) {
        const int before = bar->value();
        QElapsedTimer t;
        t.start();
        bar->setValue(down ? before + bar->pageStep() : before - bar->pageStep());
        // Queued events run inside the timed span, so work the scroll step posts is charged to its
        // page. repaint then draws at once, where update would only queue the drawing and leave it
        // out of the time.
        QCoreApplication::processEvents();
        view->viewport()->repaint();
        out.times.push_back(ms(t));
        if (bar->value() == before)
            break;
    }
    return out;
}

// The same number of rows and columns of fixed text in a bare tree view: what painting a page
// costs on this machine without any data set behind it.
class PlainModel : public QAbstractTableModel
{
public:
    explicit PlainModel(int rows) : m_rows(rows) {}
    // Rows hang only under the invalid root index. A valid parent must report 0, or each cell
    // would claim a subtree of its own.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex & = {}) const override { return 7; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // The text is built on each request, so nothing is stored per cell: row 2, column 3 gives
        // number 2 * 7 + 3 = 17. The factor is the column count, which keeps the numbers distinct.
        return u"Obra número %1"_s.arg(index.row() * 7 + index.column());
    }

private:
    int m_rows;
};

} // namespace

// The stages run on one database and one grid, and each starts from the state the previous one
// left: the scroll up needs the rows already read, and the snapshot is taken of the sorted,
// grouped and expanded grid. Reordering them changes what the figures mean.
int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the default has to be in
    // the environment before that. A value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi returns 0 for text that is not a number, and the clamp turns that or a negative count
    // into 1 row.
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;

    // Declared before the database, the query and the grid, so it is destroyed after them: the
    // folder with the database and the exports is removed last.
    QTemporaryDir dir;
    db::ConnectionParams params;
    params.serverName = dir.filePath(u"bench.fdb"_s);
    params.userName = u"SYSDBA"_s;
    db::Database db = db::Database::create(params);
    db.executeCommitted(u"CREATE TABLE OBRA (ID_OBRA INTEGER NOT NULL PRIMARY KEY, ID_RESPONSAVEL VARCHAR(14), NM_RESPONSAVEL VARCHAR(55), "
        "NM_OBRA VARCHAR(55), DT_ATUALIZACAO DATE, ID_ALVARA VARCHAR(17), NM_ENDERECO VARCHAR(55), VL_AREA DOUBLE PRECISION)"_s);
    QElapsedTimer t;
    t.start();
    {
        db::Transaction tr = db.startTransaction();
        // Prepared once and executed per row with new parameters, all within one transaction that
        // is committed after the loop.
        db::Statement s = db.prepare(tr, u"INSERT INTO OBRA VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s);
        for (int i = 0; i < rows; ++i) {
            // Values repeat with different periods: 997 owners, 1500 dates, 3000 addresses and 400
            // areas from 50 to 449. Row i = 997 has the same owner as row 0, so grouping 100,000
            // rows by owner name gives 997 groups.
            s.setParams({i + 1, u"%1"_s.arg(11222333000100LL + i % 997, 14, 10, QLatin1Char('0')),
                         u"Proprietário %1"_s.arg(i % 997), u"Obra número %1"_s.arg(i),
                         QDateTime(QDate(2020, 1, 1).addDays(i % 1500), QTime(0, 0)), u"%1/2024"_s.arg(i),
                         u"Rua das Acácias, %1"_s.arg(i % 3000), 50.0 + i % 400});
            s.execute(tr);
        }
        tr.commit();
    }
    std::printf("rows                               %d (inserted in %.0f ms)\n", rows, ms(t));

    {
        PlainModel plain(rows);
        QTreeView view;
        // With uniform heights the view measures one row and applies it to the rest, instead of
        // asking for the height of each row.
        view.setUniformRowHeights(true);
        view.setRootIsDecorated(false);
        view.setModel(&plain);
        view.resize(1200, 800);
        view.show();
        QCoreApplication::processEvents();
        scroll(&view, true).print("bare tree view, fixed texts");
    }

    db::Query query;
    query.setDatabase(db);
    query.setSql(u"SELECT * FROM OBRA ORDER BY ID_OBRA"_s);
    db::DataSource source;
    source.setDataSet(&query);
    ui::DataGrid grid;
    grid.resize(1200, 800);
    grid.setDataSource(&source);
    // These seven columns match the column count of PlainModel, and both views are 1200 by 800, so
    // the bare tree is comparable. ID_OBRA is selected but not shown.
    for (const char *f : {"ID_RESPONSAVEL", "NM_RESPONSAVEL", "NM_OBRA", "DT_ATUALIZACAO", "ID_ALVARA", "NM_ENDERECO", "VL_AREA"})
        grid.addColumn(QString::fromUtf8(f));
    grid.columnByField(u"VL_AREA"_s)->setDisplayFormat(u",0.00"_s);
    grid.columnByField(u"ID_RESPONSAVEL"_s)->setCustomText([](const db::Value &v, const QString &) {
        const QString s = v.toString();
        // Cuts the 14 digits into groups of 2, 3, 3, 4 and 2: 11222333000100 is shown as
        // 11.222.333/0001-00.
        return u"%1.%2.%3/%4-%5"_s.arg(s.mid(0, 2), s.mid(2, 3), s.mid(5, 3), s.mid(8, 4), s.mid(12, 2));
    });
    grid.show();
    // The grid is shown and its events handled while the query is still closed, so creating the
    // window stays out of the opening time.
    QCoreApplication::processEvents();

    t.restart();
    query.open();
    QCoreApplication::processEvents();
    grid.view()->viewport()->repaint();
    std::printf("open to first painted page         %.1f ms (%d rows read)\n", ms(t), query.fetchedRowCount());

    t.restart();
    const PageTimes down = scroll(grid.view(), true);
    // Read before anything is printed, so the total covers the scrolling alone.
    const double downTotal = ms(t);
    down.print("scroll down, reading as it goes");
    std::printf("  to the end                       %.0f ms, %d rows read\n", downTotal, query.fetchedRowCount());
    scroll(grid.view(), false).print("scroll up, rows in memory");

    t.restart();
    grid.sortBy(u"NM_OBRA"_s, false);
    grid.view()->viewport()->repaint();
    std::printf("sort by a text column              %.0f ms\n", ms(t));
    grid.view()->scrollToTop();
    scroll(grid.view(), true).print("scroll down, sorted");

    t.restart();
    grid.groupBy(u"NM_RESPONSAVEL"_s);
    grid.view()->viewport()->repaint();
    std::printf("group by owner (%d groups)        %.0f ms\n", grid.treeModel()->rowCount(), ms(t));
    t.restart();
    grid.fullExpand();
    grid.view()->viewport()->repaint();
    std::printf("expand every group                 %.0f ms\n", ms(t));
    grid.view()->scrollToTop();
    scroll(grid.view(), true).print("scroll down, grouped and open");

    t.restart();
    // Both exports write from this one snapshot, so the cost of collecting the rows appears once,
    // here, and not in their times.
    const ui::GridSnapshot snap = grid.snapshot();
    std::printf("snapshot of the rows               %.0f ms\n", ms(t));
    t.restart();
    ui::GridExport::writeHtml(snap, dir.filePath(u"Grid.htm"_s));
    std::printf("HTML export                        %.0f ms\n", ms(t));
    t.restart();
    ui::GridExport::writeXlsx(snap, dir.filePath(u"grid.xlsx"_s));
    std::printf("spreadsheet export                 %.0f ms\n", ms(t));
    return 0;
}

/*
 * Lays out a grid snapshot on pages and paints them to a printer, a preview or an image. metrics()
 * turns the paint area and resolution into row heights and column widths, paginate() divides the
 * rows by them, and paintPage() draws one of the resulting pages. The measures aren't stored:
 * paginate() and paintPage() both work them out again, so they must be given the same area size
 * and resolution, or rows would run past the page.
 */
#include "vireo/ui/GridPrinter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <cmath>

namespace vireo::ui {

// Measures in device pixels at the resolution handed to metrics(). The rows per page leave out the
// bands and the column headers; on the first page the title is taken off too.
struct GridPrinter::Metrics
{
    QFont font;
    double rowHeight = 0;
    double band = 0;
    double titleHeight = 0;
    int rowsPerPage = 1;
    int rowsFirstPage = 1;
    std::vector<double> widths; // per column, fitted to the page
};

namespace {

// A one-pixel image that serves just to carry a resolution, so that fonts can be measured without
// a printer. An inch is 0.0254 m: 300 dpi gives 11811 dots per metre.
QImage metricsDevice(double dpi)
{
    QImage img(1, 1, QImage::Format_RGB32);
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    return img;
}

} // namespace

GridPrinter::GridPrinter(GridSnapshot grid)
    : m_grid(std::move(grid)),
      m_layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter)
{
    m_font.setPointSizeF(8);
}

// Replaces page numbers inside square brackets: the first # becomes the page, the second the page
// count, further ones stay. On page 2 of 5, "Page [# of #]" gives "Page 2 of 5". The brackets are
// dropped and a # outside them is left alone.
QString GridPrinter::expandText(const QString &text, int page, int pageCount)
{
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        // A bracket that is never closed gives -1 and is copied like any other character.
        const qsizetype close = c == u'[' ? text.indexOf(u']', i + 1) : -1;
        if (close < 0) {
            out += c;
            ++i;
            continue;
        }
        // Counting starts again with every pair of brackets, so "[#] [#]" shows the page twice.
        int seen = 0;
        for (qsizetype j = i + 1; j < close; ++j) {
            if (text.at(j) == u'#') {
                ++seen;
                if (seen == 1)
                    out += QString::number(page);
                else if (seen == 2)
                    out += QString::number(pageCount);
                else
                    out += u'#';
            } else {
                out += text.at(j);
            }
        }
        i = close + 1;
    }
    return out;
}

QFont GridPrinter::titleFont() const
{
    QFont f = m_font;
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.5);
    return f;
}

GridPrinter::BandText GridPrinter::headerFor(int page, int pageCount) const
{
    return {expandText(m_header.left, page, pageCount), expandText(m_header.center, page, pageCount),
            expandText(m_header.right, page, pageCount)};
}

GridPrinter::BandText GridPrinter::footerFor(int page, int pageCount) const
{
    return {expandText(m_footer.left, page, pageCount), expandText(m_footer.center, page, pageCount),
            expandText(m_footer.right, page, pageCount)};
}

GridPrinter::Metrics GridPrinter::metrics(const QSizeF &area, double dpi) const
{
    Metrics m;
    m.font = m_font;
    const QImage device = metricsDevice(dpi);
    const QFontMetricsF fm(m.font, &device);
    m.rowHeight = std::ceil(fm.height() * 1.45);
    // Millimetres to pixels by way of inches: 25.4 mm at 300 dpi are 300 pixels.
    m.band = m_bandMm / 25.4 * dpi;
    const double body = area.height() - 2 * m.band - m.rowHeight; // the column headers
    // At least one row per page, even where the area is too low for it; with zero, paginate()
    // would never get to the end of the rows.
    m.rowsPerPage = std::max(1, int(std::floor(body / m.rowHeight)));
    if (!m_title.isEmpty()) {
        const QFontMetricsF tfm(titleFont(), &device);
        // One line more than there are line breaks, plus a row's height as distance to the table.
        m.titleHeight = std::ceil(tfm.lineSpacing() * (m_title.count(u'\n') + 1) + m.rowHeight);
    }
    m.rowsFirstPage = std::max(1, int(std::floor((body - m.titleHeight) / m.rowHeight)));
    double total = 0;
    for (const auto &c : m_grid.columns) {
        // Grid widths count as pixels at 96 dpi: 96 wide becomes 300 at 300 dpi.
        m.widths.push_back(std::max(10.0, c.width * dpi / 96.0));
        total += m.widths.back();
    }
    // A table that is too wide shrinks in proportion: a total of 3000 on an area of 2400
    // multiplies each width by 0.8. A narrower table isn't stretched.
    if (total > area.width() && total > 0)
        for (double &w : m.widths)
            w *= area.width() / total;
    return m;
}

// Gives each page its first row and row count. With 100 rows, room for 40 on the first page and 45
// on the others, the pages hold 40, 45 and 15 rows.
std::vector<GridPrinter::Page> GridPrinter::paginate(const QSizeF &area, double dpi) const
{
    const Metrics m = metrics(area, dpi);
    std::vector<Page> pages;
    const int rows = int(m_grid.rows.size());
    for (int first = 0; first < rows;) {
        const int room = pages.empty() ? m.rowsFirstPage : m.rowsPerPage;
        pages.push_back({first, std::min(room, rows - first), false});
        first += room;
    }
    // An empty grid still gets a page, with its column headers.
    if (pages.empty())
        pages.push_back({0, 0, false});
    if (m_grid.hasFooter) {
        // The summary needs a free row on the last page; if that page is full, it goes on a page
        // of its own with no data rows.
        if (pages.back().rowCount < (pages.size() == 1 ? m.rowsFirstPage : m.rowsPerPage))
            pages.back().summary = true;
        else
            pages.push_back({rows, 0, true});
    }
    return pages;
}

void GridPrinter::paintBand(QPainter &p, const QRectF &r, const BandText &text) const
{
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    p.drawText(r, flags | Qt::AlignLeft, text.left);
    p.drawText(r, flags | Qt::AlignHCenter, text.center);
    p.drawText(r, flags | Qt::AlignRight, text.right);
}

// Paints one page, counted from 0, from top to bottom: header band, title (first page), column
// headers, rows, summary, footer band. A page out of range paints nothing. The painter's state is
// restored at the end.
void GridPrinter::paintPage(QPainter &p, const QRectF &area, double dpi, int page, const std::vector<Page> &pages) const
{
    if (page < 0 || page >= int(pages.size()))
        return;
    const Metrics m = metrics(area.size(), dpi);
    const Page &pg = pages[size_t(page)];
    const int count = int(pages.size());
    p.save();
    p.setFont(m.font);
    const QFontMetricsF fm(m.font, p.device());
    const double pad = fm.averageCharWidth() * 0.6;
    // Width 0 is a cosmetic pen: one pixel at any resolution.
    const QPen line(QColor(0x90, 0x90, 0x90), 0);
    const QPen text(Qt::black);

    paintBand(p, QRectF(area.left(), area.top(), area.width(), m.band), headerFor(page + 1, count));

    // Footer texts (a group's or the summary's label) run on over the empty cells after them.
    auto cells = [&](double y, const QStringList &texts, const QColor &fill, bool bold, bool spanEmpty = false) {
        double x = area.left();
        QFont f = m.font;
        f.setBold(bold);
        p.setFont(f);
        const QFontMetricsF cfm(f, p.device());
        for (size_t c = 0; c < m_grid.columns.size(); ++c) {
            double width = m.widths[c];
            const size_t first = c;
            // With texts "Total", "", "", "12" the first cell takes the width of three columns and
            // "12" stays under the fourth. value() gives an empty text past the end, so a short
            // list is fine.
            while (spanEmpty && c + 1 < m_grid.columns.size() && texts.value(qsizetype(c + 1)).isEmpty())
                width += m.widths[++c];
            const QRectF cell(x, y, width, m.rowHeight);
            if (fill.isValid())
                p.fillRect(cell, fill);
            if (m_gridLines) {
                p.setPen(line);
                p.drawRect(cell);
            }
            p.setPen(text);
            const QRectF inner = cell.adjusted(pad, 0, -pad, 0);
            // The first column of a span decides the alignment; with no horizontal flag set, it is
            // left.
            const Qt::Alignment align = m_grid.columns[first].alignment & Qt::AlignHorizontal_Mask;
            p.drawText(inner, int(align ? align : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                       cfm.elidedText(texts.value(qsizetype(first)), Qt::ElideRight, inner.width()));
            x += width;
        }
        p.setFont(m.font);
    };
    double tableWidth = 0;
    for (double w : m.widths)
        tableWidth += w;

    double y = area.top() + m.band;
    if (page == 0 && m.titleHeight > 0) {
        p.setFont(titleFont());
        p.setPen(text);
        // The box ends half a row early, which keeps the title clear of the column headers.
        p.drawText(QRectF(area.left(), y, area.width(), m.titleHeight - m.rowHeight / 2), Qt::AlignCenter, m_title);
        p.setFont(m.font);
        y += m.titleHeight;
    }
    QStringList captions;
    for (const auto &c : m_grid.columns)
        captions << c.caption;
    cells(y, captions, QColor(0xD8, 0xD8, 0xD8), true);
    y += m.rowHeight;

    for (int i = pg.firstRow; i < pg.firstRow + pg.rowCount; ++i) {
        const auto &row = m_grid.rows[size_t(i)];
        switch (row.kind) {
        case GridSnapshot::RowKind::Data: cells(y, row.texts, QColor(), false); break;
        case GridSnapshot::RowKind::Footer: cells(y, row.texts, QColor(0xF4, 0xF4, 0xF4), false, true); break;
        case GridSnapshot::RowKind::Group: {
            const QRectF r(area.left(), y, tableWidth, m.rowHeight);
            p.fillRect(r, QColor(0xEC, 0xEC, 0xEC));
            if (m_gridLines) {
                p.setPen(line);
                p.drawRect(r);
            }
            QFont f = m.font;
            f.setBold(true);
            p.setFont(f);
            p.setPen(text);
            // Each group level is indented by three average characters.
            const QRectF inner = r.adjusted(pad + row.level * fm.averageCharWidth() * 3, 0, -pad, 0);
            p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       QFontMetricsF(f, p.device()).elidedText(row.text, Qt::ElideRight, inner.width()));
            p.setFont(m.font);
            break;
        }
        }
        y += m.rowHeight;
    }
    if (pg.summary)
        cells(y, m_grid.footer, QColor(0xE4, 0xE4, 0xE4), true, true);

    p.setPen(text);
    paintBand(p, QRectF(area.left(), area.bottom() - m.band, area.width(), m.band), footerFor(page + 1, count));
    p.restore();
}

// Returns the number of pages painted, or 0 if the printer can't be started.
int GridPrinter::print(QPrinter &printer) const
{
    QPainter p;
    if (!p.begin(&printer))
        return 0;
    const double dpi = printer.resolution();
    const QRectF paint = printer.pageLayout().paintRectPixels(int(dpi));
    // The painter's origin on a printer is the corner of the printable area, not of the sheet, so
    // the area starts at 0,0.
    const QRectF area(QPointF(0, 0), paint.size());
    const auto pages = paginate(area.size(), dpi);
    for (int i = 0; i < int(pages.size()); ++i) {
        // The printer starts on its first page by itself; a call before that one would put out a
        // blank sheet.
        if (i > 0)
            printer.newPage();
        paintPage(p, area, dpi, i, pages);
    }
    p.end();
    return int(pages.size());
}

// The dialog works on the same printer object, so the pages are divided by the paper and
// resolution chosen there. Returns false on cancel.
bool GridPrinter::printWithDialog(QWidget *parent) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_layout);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    print(printer);
    return true;
}

void GridPrinter::preview(QWidget *parent) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_layout);
    QPrintPreviewDialog dialog(&printer, parent);
    // Raised whenever the preview needs its pages, also after a change of paper, so the rows are
    // divided anew each time.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter *p) { print(*p); });
    dialog.exec();
}

// Gives a picture of the whole sheet, margins included; a page out of range comes back blank.
QImage GridPrinter::renderPage(int page, double dpi) const
{
    const QRect full = m_layout.fullRectPixels(int(dpi));
    const QRect paint = m_layout.paintRectPixels(int(dpi));
    QImage img(full.size(), QImage::Format_RGB32);
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    // Unlike in print(), the image starts at the edge of the sheet, so the area keeps its margin
    // offset.
    const QRectF area(paint);
    const auto pages = paginate(area.size(), dpi);
    paintPage(p, area, dpi, page, pages);
    return img;
}

// Uses the same area as renderPage(), so both agree on the pages for the same dpi.
int GridPrinter::pageCount(double dpi) const
{
    return int(paginate(m_layout.paintRectPixels(int(dpi)).size(), dpi).size());
}

} // namespace vireo::ui

#pragma once

#include "vireo/ui/GridSnapshot.h"

#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;
class QPrinter;
class QWidget;

namespace vireo::ui {

// Prints a grid's rows as shown: on every page the page header, the column headers, the rows
// (group rows, group footers) and the page footer; the title (when set) above the column
// headers of the first page; the summary footer after the last row.
// Columns wider than the page are narrowed to fit it. Header and footer texts are the
// caller's, left, centre and right; inside "[...]" the first "#" is the page number and the
// second the page count ("[Página # de #]" gives "Página 2 de 5").
class GridPrinter
{
public:
    struct BandText
    {
        QString left, center, right;
    };
    struct Page
    {
        int firstRow = 0; // index into the snapshot's rows
        int rowCount = 0;
        bool summary = false; // the summary footer closes this page
    };

    explicit GridPrinter(GridSnapshot grid);

    const GridSnapshot &grid() const { return m_grid; }
    void setPageHeader(const BandText &text) { m_header = text; }
    void setPageFooter(const BandText &text) { m_footer = text; }
    // Lines in a larger bold font, centred, on the first page only.
    void setTitle(const QString &title) { m_title = title; }
    const QString &title() const { return m_title; }
    const BandText &pageHeader() const { return m_header; }
    const BandText &pageFooter() const { return m_footer; }
    // A4 portrait with 12.7 mm margins unless set.
    void setPageLayout(const QPageLayout &layout) { m_layout = layout; }
    const QPageLayout &pageLayout() const { return m_layout; }
    // Height of the page header and footer bands (6.35 mm unless set).
    void setBandHeight(double millimetres) { m_bandMm = millimetres; }
    void setGridLines(bool on) { m_gridLines = on; }
    void setFont(const QFont &font) { m_font = font; }

    // The pages for a printable area of that size (device pixels at dpi).
    std::vector<Page> paginate(const QSizeF &area, double dpi) const;
    void paintPage(QPainter &painter, const QRectF &area, double dpi, int page, const std::vector<Page> &pages) const;

    // Prints on the printer as it is set up (paper and margins from this printer's layout
    // unless the printer has its own); returns the pages printed.
    int print(QPrinter &printer) const;
    // The print dialog, then printing; false when the user cancelled.
    bool printWithDialog(QWidget *parent) const;
    // The preview window (page navigation and zoom), printing from it.
    void preview(QWidget *parent) const;
    // One page drawn on an image of the page layout's full size.
    QImage renderPage(int page, double dpi = 96) const;
    int pageCount(double dpi = 96) const;

    // A band text with its page number and count filled in.
    static QString expandText(const QString &text, int page, int pageCount);
    BandText headerFor(int page, int pageCount) const;
    BandText footerFor(int page, int pageCount) const;

private:
    struct Metrics;
    Metrics metrics(const QSizeF &area, double dpi) const;
    void paintBand(QPainter &p, const QRectF &r, const BandText &text) const;
    QFont titleFont() const;

    GridSnapshot m_grid;
    BandText m_header;
    BandText m_footer;
    QString m_title;
    QPageLayout m_layout;
    double m_bandMm = 6.35;
    bool m_gridLines = true;
    QFont m_font;
};

} // namespace vireo::ui

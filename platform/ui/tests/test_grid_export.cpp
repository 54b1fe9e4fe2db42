/*
 * Checks the ways the grid's content leaves the program: HTML, spreadsheet files and printed
 * pages. Each starts from a snapshot of the grid, so column order, captions, sorting and grouping
 * are expected as the user sees them. The written files are read back and compared cell by cell or
 * by their text, and a PDF's pages are counted on their own. The conversions of number pictures,
 * date pictures and page texts are tested without a grid.
 */
#include "vireo/test/XlsxReader.h"
#include "grid_fixture.h"

#include "vireo/ui/ExportError.h"
#include "vireo/ui/GridExport.h"
#include "vireo/ui/GridPrinter.h"

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>

using namespace vireo;
using namespace vireo::ui;
using namespace Qt::StringLiterals;
using vireo::test::GridTest;
using vireo::test::XlsxReader;

namespace {

QString readText(const QString &fileName)
{
    QFile f(fileName);
    // A file that cannot be opened gives an empty text, so the checks on its content fail without
    // a separate test for opening.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Pages of a PDF file, counted by their page objects.
int pdfPages(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Latin-1 turns each byte into one character, so the binary parts of the file cannot upset the
    // conversion.
    const QString pdf = QString::fromLatin1(f.readAll());
    // The last character of the pattern excludes /Pages, the node that lists the pages and is not
    // one itself.
    return int(pdf.count(QRegularExpression(u"/Type\\s*/Page[^s]"_s)));
}

} // namespace

TEST_F(GridTest, HtmlExportHoldsTheRowsAsShown)
{
    grid->columnByField(u"NM_OBRA"_s)->setCaption(u"Nome da Obra"_s);
    grid->hideColumn(u"NU_PAVIMENTO"_s);
    grid->sortBy(u"NM_OBRA"_s, false);
    query->locate(u"ID_OBRA"_s, 1);
    query->edit();
    // The name holds the characters HTML reserves, so an export that did not escape them would
    // break the cell.
    query->fieldByName(u"NM_OBRA"_s)->setAsString(u"Casa <Azul> & Cia"_s);
    query->post();

    const QString file = dir.file(u"Grid.htm"_s);
    GridExport::writeHtml(grid->snapshot(), file);
    const QString html = readText(file);
    EXPECT_TRUE(html.contains(u"<meta charset=\"utf-8\">"_s));
    EXPECT_TRUE(html.contains(u"<th>Nome da Obra</th>"_s));
    EXPECT_FALSE(html.contains(u"NU_PAVIMENTO"_s));
    EXPECT_TRUE(html.contains(u"<td>Casa &lt;Azul&gt; &amp; Cia</td>"_s));
    EXPECT_TRUE(html.contains(u"<td align=\"right\">300</td>"_s));
    EXPECT_TRUE(html.contains(u"<td>05/03/2024</td>"_s));
    // In the grid's order.
    const qsizetype armazem = html.indexOf(u"Armazém"_s), galpao = html.indexOf(u"Galpão"_s);
    ASSERT_GT(armazem, 0);
    EXPECT_LT(armazem, galpao);
    EXPECT_EQ(html.count(u"<tr>"_s), 6); // the header and five rows

    grid->groupBy(u"ID_RESPONSAVEL"_s);
    GridExport::writeHtml(grid->snapshot(), file);
    const QString grouped = readText(file);
    // Four columns remain for the group row to span: six less the hidden one and the grouped one.
    EXPECT_TRUE(grouped.contains(u"<tr class=\"group\"><td colspan=\"4\" style=\"padding-left: 5px\">ID_RESPONSAVEL : 11222333000181 (3)</td></tr>"_s));
    // Group rows carry a class attribute and so do not match the bare tag. The header and the five
    // works still make six.
    EXPECT_EQ(grouped.count(u"<tr>"_s), 6); // collapsed groups still export their rows
}

TEST_F(GridTest, SpreadsheetExportReadsBackCellByCell)
{
    grid->columnByField(u"VL_AREA"_s)->setDisplayFormat(u",0.00"_s);
    grid->columnByField(u"ID_RESPONSAVEL"_s)->setCustomText([](const db::Value &v, const QString &) {
        return u"#"_s + v.toString();
    });
    grid->columnByField(u"VL_AREA"_s)->setSummary(SummaryKind::Sum);
    auto options = grid->options();
    options.footer = true;
    grid->setOptions(options);

    const QString file = dir.file(u"obras.xlsx"_s);
    GridExport::writeXlsx(grid->snapshot(), file);
    XlsxReader x;
    ASSERT_TRUE(x.open(file));
    EXPECT_EQ(x.rowCount(), 7); // header, five rows, footer
    EXPECT_EQ(x.cell(u"A1"_s)->text, u"ID_OBRA"_s);
    EXPECT_EQ(x.cell(u"B1"_s)->text, u"NM_OBRA"_s);

    const auto id = x.cell(u"A2"_s);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->type, u"n"_s);
    EXPECT_EQ(id->number(), 1);
    EXPECT_EQ(x.cell(u"B3"_s)->text, u"Galpão"_s);
    EXPECT_EQ(x.cell(u"B3"_s)->type, u"s"_s);
    // The owner's text is the grid's own: a string, not the number.
    EXPECT_EQ(x.cell(u"C2"_s)->type, u"s"_s);
    EXPECT_EQ(x.cell(u"C2"_s)->text, u"#11222333000181"_s);
    const auto area = x.cell(u"D2"_s);
    EXPECT_EQ(area->type, u"n"_s);
    EXPECT_DOUBLE_EQ(area->number(), 120.5);
    EXPECT_EQ(x.numberFormat(area->style), u"#,##0.00"_s);
    // Dates are date cells: days since 1899-12-30, with a date picture.
    const auto date = x.cell(u"E2"_s);
    EXPECT_EQ(date->type, u"n"_s);
    // For 5 March 2024 this is day 45356.
    EXPECT_DOUBLE_EQ(date->number(), double(QDate(1899, 12, 30).daysTo(QDate(2024, 3, 5))));
    EXPECT_EQ(x.numberFormat(date->style), u"dd/mm/yyyy"_s);
    // Unlike the areas above it, the sum is written as formatted text.
    EXPECT_EQ(x.cell(u"D7"_s)->text, u"1.495,75"_s); // the summary as the footer shows it

    grid->groupBy(u"ID_RESPONSAVEL"_s);
    GridExport::writeXlsx(grid->snapshot(), file);
    XlsxReader g;
    ASSERT_TRUE(g.open(file));
    EXPECT_EQ(g.cell(u"A2"_s)->text, u"ID_RESPONSAVEL : #11222333000181 (3)"_s);
    // One of the six columns is grouped, so the merged group row covers the five left, A to E.
    EXPECT_TRUE(g.mergedRanges().contains(u"A2:E2"_s));
    EXPECT_EQ(g.rowCount(), 10); // header, three groups, five rows, footer
}

TEST_F(GridTest, FailedExportLeavesTheFileThatWasThere)
{
    const QString file = dir.file(u"antes.xlsx"_s);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antes");
    }
    QFile(file).setPermissions(QFileDevice::ReadOwner);
    // Opening for writing empties the file when it succeeds, so the old content can be checked
    // just where the opening was refused.
    const bool canStillWrite = QFile(file).open(QIODevice::WriteOnly); // root ignores permissions
    if (!canStillWrite) {
        EXPECT_THROW(GridExport::writeXlsx(grid->snapshot(), file), ExportError);
        EXPECT_EQ(readText(file), u"antes"_s);
    }
    try {
        // The missing folder makes the write fail for root too, so the error is tested on every
        // system.
        GridExport::writeHtml(grid->snapshot(), dir.file(u"nada/Grid.htm"_s));
        FAIL() << "written into a folder that does not exist";
    } catch (const ExportError &e) {
        EXPECT_TRUE(e.message().startsWith(u"Não foi possível gravar o arquivo"_s));
    }
}

TEST(GridExport, PicturesInTheSpreadsheetsNotation)
{
    struct Case
    {
        const char16_t *picture;
        // A picture loses its negative section and its quoted text: with a currency sign in front,
        // just the digits' part remains.
        const char16_t *number;
    } numbers[] = {
        {u"", u"General"},       {u",0.00", u"#,##0.00"},     {u"#,##0.00", u"#,##0.00"},
        {u"0.0#", u"0.0#"},      {u"0", u"0"},                {u"#,##0;-#,##0", u"#,##0"},
        {u"\"R$ \",0.00", u"#,##0.00"},
    };
    for (const Case &c : numbers)
        EXPECT_EQ(GridExport::spreadsheetNumberFormat(QString::fromUtf16(c.picture)), QString::fromUtf16(c.number));
    EXPECT_EQ(GridExport::spreadsheetDateFormat(QString(), false), u"dd/mm/yyyy"_s);
    EXPECT_EQ(GridExport::spreadsheetDateFormat(QString(), true), u"dd/mm/yyyy hh:mm:ss"_s);
    // The desktop notation writes minutes as nn, the spreadsheet's as mm.
    EXPECT_EQ(GridExport::spreadsheetDateFormat(u"dd/mm/yyyy hh:nn"_s, true), u"dd/mm/yyyy hh:mm"_s);
}

TEST(GridPrinter, BandTextsTakeThePageNumbers)
{
    struct Case
    {
        const char16_t *text;
        int page, count;
        const char16_t *expected;
    } cases[] = {
        {u"[Página # de #]", 2, 5, u"Página 2 de 5"},
        {u"VireoPref", 1, 1, u"VireoPref"},
        {u"Folha [#]", 3, 9, u"Folha 3"},
        {u"[# / #] [#]", 1, 2, u"1 / 2 1"},
        {u"sem [fecho", 1, 2, u"sem [fecho"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GridPrinter::expandText(QString::fromUtf16(c.text), c.page, c.count), QString::fromUtf16(c.expected));
}

TEST_F(GridTest, PrintedPagesCarryHeadersFootersAndEveryRow)
{
    std::vector<Work> many;
    // Ids 10 to 249 add 240 rows to the fixture's five, which gives 245.
    for (int i = 10; i < 250; ++i)
        many.push_back({i, u"Obra %1"_s.arg(i), u"1"_s, u"1"_s, double(i), QDate(2024, 1, 1), 1});
    addWorks(many);
    query->close();
    query->open();
    grid->columnByField(u"VL_AREA"_s)->setSummary(SummaryKind::Sum);
    auto options = grid->options();
    options.footer = true;
    grid->setOptions(options);

    GridPrinter printer(grid->snapshot());
    EXPECT_EQ(printer.grid().dataRowCount(), 245); // rows still on the server are read
    printer.setPageHeader({QString(), u"VireoPref"_s, QString()});
    printer.setPageFooter({QString(), QString(), u"[Página # de #]"_s});

    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(dir.file(u"grid.pdf"_s));
    // The PDF takes the printer's own page layout; with another paper size the page counts
    // compared below would differ.
    pdf.setPageLayout(printer.pageLayout());
    const int pages = printer.print(pdf);
    EXPECT_GT(pages, 2);
    EXPECT_EQ(pdfPages(dir.file(u"grid.pdf"_s)), pages);
    // The count is worked out without printing and must agree at the same resolution.
    EXPECT_EQ(printer.pageCount(double(pdf.resolution())), pages);

    // Every row is on exactly one page; the summary closes the last one.
    const auto layout = printer.paginate(pdf.pageLayout().paintRectPixels(pdf.resolution()).size(), pdf.resolution());
    int rows = 0;
    for (size_t i = 0; i < layout.size(); ++i) {
        // Each page must start where the rows of the earlier ones end, so a gap or a row printed
        // twice fails here.
        EXPECT_EQ(layout[i].firstRow, rows);
        rows += layout[i].rowCount;
        EXPECT_EQ(layout[i].summary, i + 1 == layout.size());
    }
    EXPECT_EQ(rows, 245);
    EXPECT_EQ(printer.headerFor(2, pages).center, u"VireoPref"_s);
    EXPECT_EQ(printer.footerFor(2, pages).right, u"Página 2 de %1"_s.arg(pages));

    // The preview draws the same pages: ink in the header band, on the right of the footer.
    const QImage page = printer.renderPage(1, 96);
    ASSERT_FALSE(page.isNull());
    // Tells whether a rectangle holds a pixel darker than middle grey, which is enough to detect
    // text without comparing fonts.
    auto inked = [&](const QRect &r) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qGray(page.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    const QRect paint = printer.pageLayout().paintRectPixels(96);
    // 6.35 millimetres are a quarter of an inch, so the band is 24 pixels high at 96 per inch.
    const int band = int(6.35 / 25.4 * 96);
    EXPECT_TRUE(inked(QRect(paint.center().x() - 60, paint.top(), 120, band)));
    EXPECT_TRUE(inked(QRect(paint.right() - 120, paint.bottom() - band, 120, band)));
    // The left footer text is empty, so ink here would mean the page number was drawn on the wrong
    // side.
    EXPECT_FALSE(inked(QRect(paint.left(), paint.bottom() - band, 100, band)));
}

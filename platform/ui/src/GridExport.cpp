/*
 * Turns a snapshot of a grid, with its columns, rows and optional footer, into an HTML page or an
 * XLSX workbook. Both outputs walk the rows in order and treat group, data and footer rows
 * differently. HTML uses the prepared texts throughout, while the workbook stores numbers and
 * dates as real values with a translated format and falls back to the text where that is not
 * possible. Both writers replace the target file only at the final commit and report failures by
 * throwing ExportError.
 */
#include "vireo/ui/GridExport.h"

#include "vireo/ui/ExportError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace vireo::ui {

namespace {

QString cannotWrite(const QString &fileName, const QString &why)
{
    return u"Não foi possível gravar o arquivo \"%1\": %2"_s.arg(QDir::toNativeSeparators(fileName), why);
}

QString cellHtml(const QString &text)
{
    // A non-breaking space keeps a row of empty cells at full line height.
    return text.isEmpty() ? u"&nbsp;"_s : text.toHtmlEscaped();
}

QString alignAttr(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return u" align=\"right\""_s;
    if (a & Qt::AlignHCenter)
        return u" align=\"center\""_s;
    // Left is the default for table cells, so nothing is written for it.
    return QString();
}

// Stops at the first data row whose time is not midnight. A column holding only midnights counts
// as plain dates, so its default format shows no 00:00:00.
bool hasTime(const GridSnapshot &grid, size_t column)
{
    for (const auto &row : grid.rows) {
        if (row.kind != GridSnapshot::RowKind::Data || column >= row.values.size())
            continue;
        const QDateTime dt = row.values[column].toDateTime();
        if (dt.isValid() && dt.time() != QTime(0, 0))
            return true;
    }
    return false;
}

} // namespace

QString GridExport::toHtml(const GridSnapshot &grid, const QString &title)
{
    // At least 1, so that the colspan of a group row stays valid in a grid without columns.
    const int columns = std::max<int>(1, int(grid.columns.size()));
    QString h;
    h += u"<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"_s.arg(title.toHtmlEscaped());
    h += u"<style>\n"
          "table { border-collapse: collapse; font-family: sans-serif; font-size: 10pt; }\n"
          "th, td { border: 1px solid #a0a0a0; padding: 2px 5px; }\n"
          "th { background: #d8d8d8; text-align: left; }\n"
          "tr.group td { background: #ececec; font-weight: bold; }\n"
          "tr.footer td, tfoot td { background: #f4f4f4; font-style: italic; }\n"
          "</style>\n</head>\n<body>\n<table>\n<thead>\n<tr>"_s;
    for (const auto &c : grid.columns)
        h += u"<th>%1</th>"_s.arg(cellHtml(c.caption));
    h += u"</tr>\n</thead>\n<tbody>\n"_s;
    for (const auto &row : grid.rows) {
        switch (row.kind) {
        case GridSnapshot::RowKind::Group:
            // Each level indents by 16 pixels after the first 5, so level 2 gives 37px. The row's
            // text is filled in last because a later arg() would replace any %1 it contains.
            h += u"<tr class=\"group\"><td colspan=\"%1\" style=\"padding-left: %2px\">%3</td></tr>\n"_s
                     .arg(columns)
                     .arg(5 + 16 * row.level)
                     .arg(cellHtml(row.text));
            break;
        case GridSnapshot::RowKind::Data:
        case GridSnapshot::RowKind::Footer:
            h += row.kind == GridSnapshot::RowKind::Footer ? u"<tr class=\"footer\">"_s : u"<tr>"_s;
            // The loop follows the columns, not the texts, and value() gives an empty text past
            // the end, so a short row still gets all its cells.
            for (size_t c = 0; c < grid.columns.size(); ++c)
                h += u"<td%1>%2</td>"_s.arg(alignAttr(grid.columns[c].alignment), cellHtml(row.texts.value(qsizetype(c))));
            h += u"</tr>\n"_s;
            break;
        }
    }
    h += u"</tbody>\n"_s;
    if (grid.hasFooter) {
        h += u"<tfoot>\n<tr>"_s;
        for (size_t c = 0; c < grid.columns.size(); ++c)
            h += u"<td%1>%2</td>"_s.arg(alignAttr(grid.columns[c].alignment), cellHtml(grid.footer.value(qsizetype(c))));
        h += u"</tr>\n</tfoot>\n"_s;
    }
    h += u"</table>\n</body>\n</html>\n"_s;
    return h;
}

void GridExport::writeHtml(const GridSnapshot &grid, const QString &fileName, const QString &title)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError(cannotWrite(fileName, file.errorString()));
    // The result needs no check here: QSaveFile remembers a failed write and commit() then returns
    // false, leaving an existing file as it was.
    file.write(toHtml(grid, title).toUtf8());
    if (!file.commit())
        throw ExportError(cannotWrite(fileName, file.errorString()));
}

// Rebuilds the picture from what matters to a spreadsheet: thousands separators and the number of
// decimals. Only the first section counts, and quoted text is dropped. For example,
// #,##0.00;(#,##0.00) gives #,##0.00, and 0.0# gives 0.0#.
QString GridExport::spreadsheetNumberFormat(const QString &picture)
{
    QString section;
    QChar quote;
    for (const QChar c : picture) {
        // Inside quotes everything is skipped up to the same quote character, so a semicolon,
        // comma or point there is not read as part of the format.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        if (c == u';')
            break;
        section += c;
    }
    // Nothing but blanks or quoted text remains, so the spreadsheet chooses the format itself.
    if (section.trimmed().isEmpty())
        return u"General"_s;
    const bool thousands = section.contains(u',');
    const qsizetype point = section.indexOf(u'.');
    int zeros = 0, optional = 0;
    if (point >= 0)
        for (qsizetype i = point + 1; i < section.size(); ++i) {
            // Counting ends at the first other character, so a suffix after the decimals adds
            // none.
            if (section.at(i) == u'0')
                ++zeros;
            else if (section.at(i) == u'#')
                ++optional;
            else
                break;
        }
    QString out = thousands ? u"#,##0"_s : u"0"_s;
    if (zeros + optional > 0)
        out += u'.' + QString(zeros, u'0') + QString(optional, u'#');
    return out;
}

// withTime matters only when there is no picture; a given picture decides by itself whether the
// time shows.
QString GridExport::spreadsheetDateFormat(const QString &picture, bool withTime)
{
    if (picture.trimmed().isEmpty())
        return withTime ? u"dd/mm/yyyy hh:mm:ss"_s : u"dd/mm/yyyy"_s;
    QString out = picture;
    // Pictures write minutes as nn, whereas spreadsheets use mm for months and minutes and tell
    // them apart by the hours or seconds beside them: dd/mm/yyyy hh:nn becomes dd/mm/yyyy hh:mm.
    out.replace(u"nn"_s, u"mm"_s);
    out.replace(u"ampm"_s, u"AM/PM"_s);
    return out;
}

void GridExport::writeXlsx(const GridSnapshot &grid, const QString &fileName, const QString &sheetName)
{
    // Built in a scratch file and saved in one go, so a failure leaves an existing file alone.
    QTemporaryFile temp(QDir::temp().filePath(u"vireo-grid-XXXXXX.xlsx"_s));
    // Opening creates the file and fixes its unique name; it is then closed so the library can
    // write to it by path. The object must live to the end of the function, because its destructor
    // removes the file.
    if (!temp.open())
        throw ExportError(cannotWrite(fileName, temp.errorString()));
    const QString tempName = temp.fileName();
    temp.close();

    const QByteArray path = QFile::encodeName(tempName);
    lxw_workbook *wb = workbook_new(path.constData());
    if (!wb)
        throw ExportError(cannotWrite(fileName, u"memória insuficiente"_s));
    // Sheet names are limited to 31 characters.
    const QByteArray sheet = (sheetName.isEmpty() ? u"Planilha1"_s : sheetName.left(31)).toUtf8();
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheet.constData());

    // The fills repeat the colours of the HTML page's header, group and footer rows.
    lxw_format *header = workbook_add_format(wb);
    format_set_bold(header);
    format_set_bg_color(header, 0xD8D8D8);
    format_set_border(header, LXW_BORDER_THIN);
    lxw_format *group = workbook_add_format(wb);
    format_set_bold(group);
    format_set_bg_color(group, 0xECECEC);
    lxw_format *footer = workbook_add_format(wb);
    format_set_italic(footer);
    format_set_bg_color(footer, 0xF4F4F4);

    std::vector<lxw_format *> cellFormats;
    std::vector<QByteArray> keep; // format strings stay alive until the workbook is closed
    for (size_t c = 0; c < grid.columns.size(); ++c) {
        const auto &col = grid.columns[c];
        // One format per column, at the column's own index, shared by its data cells.
        lxw_format *f = workbook_add_format(wb);
        if (col.kind == GridSnapshot::ValueKind::Number) {
            keep.push_back(spreadsheetNumberFormat(col.format).toUtf8());
            format_set_num_format(f, keep.back().constData());
        } else if (col.kind == GridSnapshot::ValueKind::Date) {
            keep.push_back(spreadsheetDateFormat(col.format, hasTime(grid, c)).toUtf8());
            format_set_num_format(f, keep.back().constData());
        }
        if (col.alignment & Qt::AlignRight)
            format_set_align(f, LXW_ALIGN_RIGHT);
        cellFormats.push_back(f);
        // The width is converted to the character units the library expects: 140 becomes 20, while
        // 14 would give 2 and is raised to 4.
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::max(4.0, col.width / 7.0), nullptr);
    }

    // Empty texts create no cell, so the fill and border of the format do not appear there either.
    auto writeText = [&](lxw_row_t r, lxw_col_t c, const QString &text, lxw_format *f) {
        if (text.isEmpty())
            return;
        // A cell holds at most 32,767 characters.
        const QByteArray utf8 = text.left(32767).toUtf8();
        worksheet_write_string(ws, r, c, utf8.constData(), f);
    };

    lxw_row_t r = 0;
    for (size_t c = 0; c < grid.columns.size(); ++c)
        writeText(r, lxw_col_t(c), grid.columns[c].caption, header);
    // Keeps the caption row in sight while the rows scroll.
    worksheet_freeze_panes(ws, 1, 0);
    ++r;
    // The size is unsigned, so without the minimum of 1 a grid with no columns would wrap around
    // instead of giving column 0.
    const lxw_col_t lastCol = lxw_col_t(std::max<size_t>(1, grid.columns.size()) - 1);
    for (const auto &row : grid.rows) {
        switch (row.kind) {
        case GridSnapshot::RowKind::Group: {
            const QByteArray utf8 = (QString(row.level * 4, u' ') + row.text).toUtf8();
            // The library refuses to merge a single cell, so a one-column grid writes the group
            // text as an ordinary string.
            if (lastCol > 0)
                worksheet_merge_range(ws, r, 0, r, lastCol, utf8.constData(), group);
            else
                worksheet_write_string(ws, r, 0, utf8.constData(), group);
            break;
        }
        case GridSnapshot::RowKind::Footer:
            for (size_t c = 0; c < grid.columns.size(); ++c)
                writeText(r, lxw_col_t(c), row.texts.value(qsizetype(c)), footer);
            break;
        case GridSnapshot::RowKind::Data:
            for (size_t c = 0; c < grid.columns.size(); ++c) {
                const auto &col = grid.columns[c];
                // A row with fewer values than columns gets an empty value here and ends up
                // written as text.
                const db::Value v = c < row.values.size() ? row.values[c] : db::Value();
                const QString text = row.texts.value(qsizetype(c));
                if (col.kind == GridSnapshot::ValueKind::Number && !db::isNull(v)) {
                    bool ok = false;
                    const double d = v.toDouble(&ok);
                    // A value that does not convert falls through to writeText below, so the cell
                    // still shows what the grid showed.
                    if (ok) {
                        worksheet_write_number(ws, r, lxw_col_t(c), d, cellFormats[c]);
                        continue;
                    }
                } else if (col.kind == GridSnapshot::ValueKind::Date && !db::isNull(v)) {
                    const QDateTime dt = v.toDateTime();
                    // The spreadsheet's dates begin in 1900; earlier ones go as text.
                    if (dt.isValid() && dt.date().year() >= 1900) {
                        // Milliseconds travel as a fraction of the seconds: 30 s and 250 ms become
                        // 30.25.
                        lxw_datetime x{dt.date().year(), dt.date().month(), dt.date().day(),
                                       dt.time().hour(), dt.time().minute(), dt.time().second() + dt.time().msec() / 1000.0};
                        worksheet_write_datetime(ws, r, lxw_col_t(c), &x, cellFormats[c]);
                        continue;
                    }
                }
                writeText(r, lxw_col_t(c), text, cellFormats[c]);
            }
            break;
        }
        // Each grid row takes one sheet row whatever its kind, so after the loop r is the line for
        // the footer.
        ++r;
    }
    if (grid.hasFooter)
        for (size_t c = 0; c < grid.columns.size(); ++c)
            writeText(r, lxw_col_t(c), grid.footer.value(qsizetype(c)), header);

    // This is where the scratch file gets written. The call also frees the workbook with its sheet
    // and formats, even on failure, so none of them may be used afterwards.
    const lxw_error error = workbook_close(wb);
    if (error != LXW_NO_ERROR)
        throw ExportError(cannotWrite(fileName, QString::fromUtf8(lxw_strerror(error))));
    QFile written(tempName);
    if (!written.open(QIODevice::ReadOnly))
        throw ExportError(cannotWrite(fileName, written.errorString()));
    QSaveFile out(fileName);
    // The conditions run in order and stop at the first failure; without a successful commit the
    // target keeps its old content.
    if (!out.open(QIODevice::WriteOnly) || out.write(written.readAll()) < 0 || !out.commit())
        throw ExportError(cannotWrite(fileName, out.errorString()));
}

} // namespace vireo::ui

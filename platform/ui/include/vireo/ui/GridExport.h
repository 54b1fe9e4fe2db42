#pragma once

#include "vireo/ui/GridSnapshot.h"

#include <QString>

namespace vireo::ui {

using namespace Qt::StringLiterals;

// Writes a grid's rows as shown (group rows, footers) to an HTML page or to a spreadsheet
// workbook (.xlsx; number and date cells keep their values and pictures). Raises ExportError
// when the file cannot be written; a file that existed is then left as it was.
class GridExport
{
public:
    static QString toHtml(const GridSnapshot &grid, const QString &title = QString());
    static void writeHtml(const GridSnapshot &grid, const QString &fileName, const QString &title = QString());
    static void writeXlsx(const GridSnapshot &grid, const QString &fileName, const QString &sheetName = QString());

    // What the save dialog of the spreadsheet export offers (description|pattern) and the
    // extension it adds: the workbook format, since the old binary one has no maintained writer.
    static QString spreadsheetFilter() { return u"Microsoft Excel (*.xlsx)|*.xlsx"_s; }
    static QString spreadsheetExtension() { return u"xlsx"_s; }

    // A number picture of the desktop platform ("#,##0.00", ",0.00") in the spreadsheet's
    // notation; "General" when empty.
    static QString spreadsheetNumberFormat(const QString &picture);
    // A date picture ("dd/mm/yyyy hh:nn") in the spreadsheet's notation.
    static QString spreadsheetDateFormat(const QString &picture, bool withTime);
};

} // namespace vireo::ui

#pragma once

#include <functional>

class QPrinter;
class QString;
class QWidget;

namespace kvx {

// The print dialog before a report is printed: true when the user chose to print, with the
// printer set up as chosen.
bool ChoosePrinter(QPrinter &printer, QWidget *parent);

// The file dialog that asks where a PDF goes: the chosen file, empty when the user cancelled.
QString ChoosePdfFile(QWidget *parent);

// Answers ChoosePrinter instead of a person (tests point the printer at a file); an empty
// hook restores the dialog.
using PrintDialogHook = std::function<bool(QPrinter &printer)>;
void SetPrintDialogHook(PrintDialogHook hook);

} // namespace kvx

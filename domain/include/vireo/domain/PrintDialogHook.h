#pragma once

#include <functional>

class QPrinter;
class QWidget;

namespace vireo::domain::VireoLib {

// The print dialog: true when the user chose to print, with the printer set up as chosen.
bool EscolheImpressora(QPrinter &printer, QWidget *parent);

// Answers EscolheImpressora instead of a person (tests point the printer at a file). An empty
// hook restores the real dialog.
using PrintDialogHook = std::function<bool(QPrinter &)>;
void setPrintDialogHook(PrintDialogHook hook);

} // namespace vireo::domain::VireoLib

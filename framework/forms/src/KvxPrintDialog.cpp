#include "kvx/KvxPrintDialog.h"

#include <QPrintDialog>
#include <QPrinter>

namespace kvx {

namespace {

PrintDialogHook &hook()
{
    static PrintDialogHook h;
    return h;
}

} // namespace

void SetPrintDialogHook(PrintDialogHook h) { hook() = std::move(h); }

bool ChoosePrinter(QPrinter &printer, QWidget *parent)
{
    if (const PrintDialogHook &h = hook())
        return h(printer);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace kvx

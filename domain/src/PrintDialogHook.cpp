/*
 * Lets the program decide the printer question itself: an installed hook answers in place of the
 * Qt dialog, and while the stored hook is empty the dialog is shown.
 */
#include "vireo/domain/PrintDialogHook.h"

#include <QPrintDialog>
#include <QPrinter>

namespace vireo::domain::VireoLib {

namespace {

PrintDialogHook &printDialogHook()
{
    // Kept inside the function so that it exists at the first call, even one made during another
    // file's static initialisation.
    static PrintDialogHook hook;
    return hook;
}

} // namespace

void setPrintDialogHook(PrintDialogHook hook) { printDialogHook() = std::move(hook); }

bool EscolheImpressora(QPrinter &printer, QWidget *parent)
{
    if (const PrintDialogHook &hook = printDialogHook())
        return hook(printer);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace vireo::domain::VireoLib

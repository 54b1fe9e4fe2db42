/*
 * Asks the user for a printer or a PDF file name, with a replaceable function that can answer the
 * printer question in place of the dialog.
 */
#include "kvx/KvxPrintDialog.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

using namespace Qt::StringLiterals;

namespace kvx {

namespace {

PrintDialogHook &hook()
{
    // A static inside the function is built on first use, so the function can be set even during
    // static initialisation.
    static PrintDialogHook h;
    return h;
}

} // namespace

void SetPrintDialogHook(PrintDialogHook h) { hook() = std::move(h); }

bool ChoosePrinter(QPrinter &printer, QWidget *parent)
{
    // An empty function falls through to the dialog.
    if (const PrintDialogHook &h = hook())
        return h(printer);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QString ChoosePdfFile(QWidget *parent)
{
    QFileDialog dialog(parent, u"Salvar PDF"_s);
    dialog.setObjectName(u"SaveDialog"_s);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(u"pdf"_s);
    dialog.setNameFilter(u"PDF (*.pdf)"_s);
    // Cancelling gives an empty string, which callers must check.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace kvx

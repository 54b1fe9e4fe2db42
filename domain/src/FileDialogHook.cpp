/*
 * Asks for a file to open or to save, through a hook if one is installed and through a QFileDialog
 * otherwise. Each direction has its own hook, so replacing one leaves the other alone, and setting
 * an empty hook brings the dialog back. A cancelled dialog gives no value.
 */
#include "vireo/domain/FileDialogHook.h"

#include <QFileDialog>

namespace vireo::domain::VireoLib {

namespace {

// The hook is created on first use, so it can be set even while other static objects are being
// initialised.
OpenFileHook &openFileHook()
{
    static OpenFileHook hook;
    return hook;
}

SaveFileHook &saveFileHook()
{
    static SaveFileHook hook;
    return hook;
}

} // namespace

void setSaveFileHook(SaveFileHook hook) { saveFileHook() = std::move(hook); }

std::optional<QString> EscolheArquivoParaGravar(const OpenFileRequest &request)
{
    if (const SaveFileHook &hook = saveFileHook())
        return hook(request);
    QFileDialog dialog(nullptr, request.title, request.directory, request.filter);
    // Saving must accept a name that does not exist yet, unlike EscolheArquivo, which asks for an
    // existing file.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void setOpenFileHook(OpenFileHook hook) { openFileHook() = std::move(hook); }

std::optional<QString> EscolheArquivo(const OpenFileRequest &request)
{
    if (const OpenFileHook &hook = openFileHook())
        return hook(request);
    QFileDialog dialog(nullptr, request.title, request.directory, request.filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace vireo::domain::VireoLib

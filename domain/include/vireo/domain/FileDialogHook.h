#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace vireo::domain::VireoLib {

// A file to be chosen by the user: the dialog's title, its filter as Qt writes it
// ("Name (pattern)") and the folder it starts in.
struct OpenFileRequest
{
    QString title;
    QString filter;
    QString directory;
};

// Answers the library's file dialogs instead of a person: the chosen file, or nothing for
// a cancelled dialog. An empty hook restores the real dialog.
using OpenFileHook = std::function<std::optional<QString>(const OpenFileRequest &)>;
void setOpenFileHook(OpenFileHook hook);
// The file the user chooses to open (the hook's answer when one is set); nothing when the
// dialog was cancelled.
std::optional<QString> EscolheArquivo(const OpenFileRequest &request);

} // namespace vireo::domain::VireoLib

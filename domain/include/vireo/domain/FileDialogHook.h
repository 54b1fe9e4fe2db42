#pragma once

#include "vireo/domain/Paths.h"

#include <QString>

#include <optional>

namespace vireo::domain::VireoLib {

// The library's file dialog: the existing file the user opens, or nothing when cancelled.
// Passed as the FileChooser of VireoNetPath where a person can be asked.
std::optional<QString> EscolheArquivo(const OpenFileRequest &request);

// Answers EscolheArquivo instead of a person: the chosen file, or nothing for a cancelled
// dialog. An empty hook restores the real dialog.
using OpenFileHook = FileChooser;
void setOpenFileHook(OpenFileHook hook);

// The file the user saves to (an existing one is confirmed by the dialog), or nothing.
std::optional<QString> EscolheArquivoParaGravar(const OpenFileRequest &request);
using SaveFileHook = FileChooser;
void setSaveFileHook(SaveFileHook hook);

} // namespace vireo::domain::VireoLib

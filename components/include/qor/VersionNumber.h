#pragma once

#include "qor/VersionResource.h"

#include <QString>

#include <optional>

namespace qor {

// The running program's own version number with one to four parts: 5.0.1.3 gives "5",
// "5.0", "5.01" and "5.013". Without a version block the same shape in stars ("*.",
// "*.*", "*.**", "*.***"); any other number of parts gives an empty text.
QString VersionInfo(int parts);

// The same for a given fixed version part (nothing: no version block).
QString VersionNumberText(const std::optional<FixedFileInfo> &fixed, int parts);

// The fixed version part of the running program's own version block.
std::optional<FixedFileInfo> OwnFixedFileInfo();

} // namespace qor

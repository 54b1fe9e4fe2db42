#pragma once

#include <QString>

namespace vireo::os {

enum class FileAccess { Read, Write };

// Why `path` could not be opened for `access`: a Portuguese phrase to follow "...: " in a
// message to the user ("o arquivo não existe", "a pasta /x não existe").
// The system's own text (QFile::errorString) is in English and may name a temporary file, so
// the reason is found by looking at the path and its folder; `systemText` is the last resort.
QString describeFileProblem(const QString &path, FileAccess access, const QString &systemText);

} // namespace vireo::os

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qor::detail {

struct CollectedFile
{
    QString path;       // where the file is read from
    QString storedName; // the full path as the archive stores it: native separators, lower case
};

// The files of the specifications, in the archive's order: for each line, the files of the
// subdirectories first (when it ends with " /s"), then its own, each file once. The archive
// itself is left out; with incremental, so is every file whose archive flag is clear.
QList<CollectedFile> collectFiles(const QStringList &specs, const QString &archiveName, bool incremental);

} // namespace qor::detail

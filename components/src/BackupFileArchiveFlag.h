#pragma once

#include <QString>

namespace qor::detail {

// The archive attribute of a file: set when the file is new or has changed since it was last
// stored by a backup that cleared it. Windows keeps it as a file attribute that every write
// sets. Elsewhere it is derived: clearing records the file's modification time and size in
// an extended attribute, and the flag is set while they differ from the file's own (a file
// system without extended attributes keeps every file flagged, so incremental runs take all).
bool hasArchiveFlag(const QString &path);
// False when the flag could not be cleared.
bool clearArchiveFlag(const QString &path);

} // namespace qor::detail

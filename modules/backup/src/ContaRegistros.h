#pragma once

#include <QIODevice>

namespace vireo::backup::detail {

// The rows of a data file, for the progress bar: a "<" inside a value is always escaped, so
// every "<ROW" followed by a blank or "/" starts a row. Reads from where the device stands,
// in pieces, and leaves it at its start.
qint64 contaRegistros(QIODevice &arquivo);

} // namespace vireo::backup::detail

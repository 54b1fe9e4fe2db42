/*
 * Counts the data rows of a snapshot, passing over the other kinds.
 */
#include "vireo/ui/GridSnapshot.h"

#include <algorithm>

namespace vireo::ui {

int GridSnapshot::dataRowCount() const
{
    return int(std::count_if(rows.begin(), rows.end(), [](const Row &r) { return r.kind == RowKind::Data; }));
}

} // namespace vireo::ui

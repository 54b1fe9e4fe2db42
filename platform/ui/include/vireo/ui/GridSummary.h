#pragma once

#include "vireo/db/Value.h"
#include "vireo/ui/GridColumn.h"

#include <functional>

namespace vireo::ui {

// The value of a footer cell: count of rows, or sum, smallest, largest or average of the
// values that are not null. Null when there is nothing to add up.
class GridSummary
{
public:
    static db::Value compute(SummaryKind kind, int rowCount, const std::function<db::Value(int index)> &valueAt);
};

} // namespace vireo::ui

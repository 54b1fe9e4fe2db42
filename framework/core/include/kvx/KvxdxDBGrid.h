#pragma once

#include "vireo/ui/DataGrid.h"

namespace kvx {

// The framework's name for the data-aware grid, so that forms name a framework
// class: its base with nothing added (the binding is the base's own).
class KvxdxDBGrid : public vireo::ui::DataGrid
{
    Q_OBJECT

public:
    using vireo::ui::DataGrid::DataGrid;
};

} // namespace kvx

#pragma once

#include "vireo/db/DataSource.h"
#include "vireo/ui/DataGrid.h"

namespace kvx {

// The framework's name for the data-aware grid, so that forms name a framework
// class: its base with the data source shown as a property.
class KvxdxDBGrid : public vireo::ui::DataGrid
{
    Q_OBJECT
    Q_PROPERTY(vireo::db::DataSource *DataSource READ dataSource WRITE setDataSource)

public:
    using vireo::ui::DataGrid::DataGrid;
};

} // namespace kvx

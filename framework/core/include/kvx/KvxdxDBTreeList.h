#pragma once

#include "vireo/db/DataSource.h"
#include "vireo/ui/DBTreeList.h"

namespace kvx {

// The framework's name for the data-aware tree list, so that forms name a framework
// class: its base with the data source shown as a property.
class KvxdxDBTreeList : public vireo::ui::DBTreeList
{
    Q_OBJECT
    Q_PROPERTY(vireo::db::DataSource *DataSource READ dataSource WRITE setDataSource)

public:
    using vireo::ui::DBTreeList::DBTreeList;
};

} // namespace kvx

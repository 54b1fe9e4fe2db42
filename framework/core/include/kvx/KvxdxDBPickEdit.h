#pragma once

#include "vireo/ui/DBPickList.h"

namespace kvx {

// The framework's name for the data-aware pick list, so that forms name a framework
// class: its base with the data source and field shown as properties.
class KvxdxDBPickEdit : public vireo::ui::DBPickList
{
    Q_OBJECT
    Q_PROPERTY(vireo::db::DataSource *DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)

public:
    using vireo::ui::DBPickList::DBPickList;
};

} // namespace kvx

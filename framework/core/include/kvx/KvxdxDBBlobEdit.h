#pragma once

#include "vireo/ui/DBMemo.h"

namespace kvx {

// The framework's name for the data-aware large-object edit, so that forms name a framework
// class: its base with the data source and field shown as properties.
class KvxdxDBBlobEdit : public vireo::ui::DBMemo
{
    Q_OBJECT
    Q_PROPERTY(vireo::db::DataSource *DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)

public:
    using vireo::ui::DBMemo::DBMemo;
};

} // namespace kvx

#pragma once

#include "vireo/ui/DBMemo.h"

namespace kvx {

// The framework's name for the data-aware memo, so that forms name a framework
// class: its base with the data source and field shown as properties.
class KvxdxDBMemo : public vireo::ui::DBMemo
{
    Q_OBJECT
    Q_PROPERTY(vireo::db::DataSource *DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)

public:
    using vireo::ui::DBMemo::DBMemo;
};

} // namespace kvx

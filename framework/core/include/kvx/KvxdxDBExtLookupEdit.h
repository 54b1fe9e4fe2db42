#pragma once

#include "vireo/ui/DBLookupCombo.h"

namespace kvx {

// The framework's name for the data-aware extended lookup edit, so that forms name a framework
// class: its base with the data source and field shown as properties.
class KvxdxDBExtLookupEdit : public vireo::ui::DBLookupCombo
{
    Q_OBJECT
    Q_PROPERTY(vireo::db::DataSource *DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)

public:
    using vireo::ui::DBLookupCombo::DBLookupCombo;
};

} // namespace kvx

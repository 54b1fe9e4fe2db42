#pragma once

#include "vireo/ui/DBEdit.h"

namespace kvx {

// The framework's name for the data-aware edit, so that forms name a framework
// class: its base with the data source and field shown as properties.
class KvxdxDBEdit : public vireo::ui::DBEdit
{
    Q_OBJECT
    Q_PROPERTY(vireo::db::DataSource *DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)

public:
    using vireo::ui::DBEdit::DBEdit;
};

} // namespace kvx

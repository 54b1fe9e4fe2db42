#pragma once

#include "vireo/ui/DBSpinEdit.h"

namespace kvx {

// The framework's name for the data-aware spin edit, so that forms name a framework
// class: its base with the data source and field shown as properties.
class KvxdxDBSpinEdit : public vireo::ui::DBSpinEdit
{
    Q_OBJECT
    Q_PROPERTY(vireo::db::DataSource *DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)

public:
    using vireo::ui::DBSpinEdit::DBSpinEdit;
};

} // namespace kvx

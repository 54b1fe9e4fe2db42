#pragma once

#include "vireo/ui/DBMaskEdit.h"

namespace kvx {

// The framework's name for the masked edit, so that forms name a framework
// class: its base with the data source and field shown as properties.
class KvxdxMaskEdit : public vireo::ui::DBMaskEdit
{
    Q_OBJECT
    Q_PROPERTY(vireo::db::DataSource *DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)

public:
    using vireo::ui::DBMaskEdit::DBMaskEdit;
};

} // namespace kvx

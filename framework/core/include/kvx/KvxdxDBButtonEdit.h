#pragma once

#include "vireo/ui/DBButtonEdit.h"

namespace kvx {

// The framework's name for the data-aware edit with a button, so that forms name a framework
// class: its base with the data source and field shown as properties.
class KvxdxDBButtonEdit : public vireo::ui::DBButtonEdit
{
    Q_OBJECT
    Q_PROPERTY(vireo::db::DataSource *DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)

public:
    using vireo::ui::DBButtonEdit::DBButtonEdit;
};

} // namespace kvx

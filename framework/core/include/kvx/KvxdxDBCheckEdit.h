#pragma once

#include "vireo/ui/DBCheckBox.h"

namespace kvx {

// The framework's name for the data-aware check box, so that forms name a framework
// class: its base with the data source and field shown as properties.
class KvxdxDBCheckEdit : public vireo::ui::DBCheckBox
{
    Q_OBJECT
    Q_PROPERTY(vireo::db::DataSource *DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)

public:
    using vireo::ui::DBCheckBox::DBCheckBox;
};

} // namespace kvx

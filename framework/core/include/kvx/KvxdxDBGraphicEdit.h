#pragma once

#include "vireo/ui/DBGraphicEdit.h"

namespace kvx {

// The framework's name for the data-aware picture, so that forms name a framework
// class: its base with the data source and field shown as properties.
class KvxdxDBGraphicEdit : public vireo::ui::DBGraphicEdit
{
    Q_OBJECT
    Q_PROPERTY(vireo::db::DataSource *DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)

public:
    using vireo::ui::DBGraphicEdit::DBGraphicEdit;
};

} // namespace kvx

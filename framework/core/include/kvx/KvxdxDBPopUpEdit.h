#pragma once

#include "vireo/ui/DBButtonEdit.h"

namespace kvx {

// The framework's name for the data-aware pop-up edit (its button opens the owner's pop-up), so that forms name a framework
// class: its base with the data source and field shown as properties.
class KvxdxDBPopUpEdit : public vireo::ui::DBButtonEdit
{
    Q_OBJECT
    Q_PROPERTY(vireo::db::DataSource *DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)

public:
    using vireo::ui::DBButtonEdit::DBButtonEdit;
};

} // namespace kvx

#pragma once

#include "vireo/ui/DBCurrencyEdit.h"

namespace kvx {

// The framework's name for the data-aware currency edit, so that forms name a framework
// class: its base with the data source and field shown as properties.
class KvxdxDBCurrencyEdit : public vireo::ui::DBCurrencyEdit
{
    Q_OBJECT
    Q_PROPERTY(vireo::db::DataSource *DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)

public:
    using vireo::ui::DBCurrencyEdit::DBCurrencyEdit;
};

} // namespace kvx

#pragma once

#include "vireo/ui/DBCurrencyEdit.h"

namespace kvx {

// The framework's name for the data-aware calculator edit (a number edit without buttons), so that forms name a framework
// class: its base with the data source and field shown as properties.
class KvxdxDBCalcEdit : public vireo::ui::DBCurrencyEdit
{
    Q_OBJECT
    Q_PROPERTY(vireo::db::DataSource *DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)

public:
    using vireo::ui::DBCurrencyEdit::DBCurrencyEdit;
};

} // namespace kvx

#pragma once

#include "vireo/ui/DBCurrencyEdit.h"

namespace kvx {

// The framework's name for the data-aware currency edit, so that forms name a framework
// class: its base with nothing added (the binding is the base's own).
class KvxdxDBCurrencyEdit : public vireo::ui::DBCurrencyEdit
{
    Q_OBJECT

public:
    using vireo::ui::DBCurrencyEdit::DBCurrencyEdit;
};

} // namespace kvx

#pragma once

#include "vireo/ui/DBCurrencyEdit.h"

namespace kvx {

// The framework's name for the data-aware calculator edit (a number edit without buttons), so that forms name a framework
// class: its base with nothing added (the binding is the base's own).
class KvxdxDBCalcEdit : public vireo::ui::DBCurrencyEdit
{
    Q_OBJECT

public:
    using vireo::ui::DBCurrencyEdit::DBCurrencyEdit;
};

} // namespace kvx

#pragma once

#include "vireo/ui/DBDateEdit.h"

namespace kvx {

// The framework's name for the data-aware date edit, so that forms name a framework
// class: its base with nothing added (the binding is the base's own).
class KvxdxDBDateEdit : public vireo::ui::DBDateEdit
{
    Q_OBJECT

public:
    using vireo::ui::DBDateEdit::DBDateEdit;
};

} // namespace kvx

#pragma once

#include "vireo/ui/DBSpinEdit.h"

namespace kvx {

// The framework's name for the data-aware spin edit, so that forms name a framework
// class: its base with nothing added (the binding is the base's own).
class KvxdxDBSpinEdit : public vireo::ui::DBSpinEdit
{
    Q_OBJECT

public:
    using vireo::ui::DBSpinEdit::DBSpinEdit;
};

} // namespace kvx

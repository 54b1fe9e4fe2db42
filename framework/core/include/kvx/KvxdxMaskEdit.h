#pragma once

#include "vireo/ui/DBMaskEdit.h"

namespace kvx {

// The framework's name for the masked edit, so that forms name a framework
// class: its base with nothing added (the binding is the base's own).
class KvxdxMaskEdit : public vireo::ui::DBMaskEdit
{
    Q_OBJECT

public:
    using vireo::ui::DBMaskEdit::DBMaskEdit;
};

} // namespace kvx

#pragma once

#include "vireo/ui/DBButtonEdit.h"

namespace kvx {

// The framework's name for the data-aware edit with a button, so that forms name a framework
// class: its base with nothing added (the binding is the base's own).
class KvxdxDBButtonEdit : public vireo::ui::DBButtonEdit
{
    Q_OBJECT

public:
    using vireo::ui::DBButtonEdit::DBButtonEdit;
};

} // namespace kvx

#pragma once

#include "vireo/ui/DBEdit.h"

namespace kvx {

// The framework's name for the data-aware most-recently-used edit, so that forms name a framework
// class: its base with nothing added (the binding is the base's own).
class KvxdxDBMRUEdit : public vireo::ui::DBEdit
{
    Q_OBJECT

public:
    using vireo::ui::DBEdit::DBEdit;
};

} // namespace kvx

#pragma once

#include "vireo/ui/DBLookupCombo.h"

namespace kvx {

// The framework's name for the data-aware lookup edit, so that forms name a framework
// class: its base with nothing added (the binding is the base's own).
class KvxdxDBLookUpEdit : public vireo::ui::DBLookupCombo
{
    Q_OBJECT

public:
    using vireo::ui::DBLookupCombo::DBLookupCombo;
};

} // namespace kvx

#pragma once

#include "vireo/ui/DBMemo.h"

namespace kvx {

// The framework's name for the data-aware large-object edit, so that forms name a framework
// class: its base with nothing added (the binding is the base's own).
class KvxdxDBBlobEdit : public vireo::ui::DBMemo
{
    Q_OBJECT

public:
    using vireo::ui::DBMemo::DBMemo;
};

} // namespace kvx

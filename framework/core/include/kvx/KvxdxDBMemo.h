#pragma once

#include "vireo/ui/DBMemo.h"

namespace kvx {

// The framework's name for the data-aware memo, so that forms name a framework
// class: its base with nothing added (the binding is the base's own).
class KvxdxDBMemo : public vireo::ui::DBMemo
{
    Q_OBJECT

public:
    using vireo::ui::DBMemo::DBMemo;
};

} // namespace kvx

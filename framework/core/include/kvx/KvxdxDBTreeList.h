#pragma once

#include "vireo/ui/DBTreeList.h"

namespace kvx {

// The framework's name for the data-aware tree list, so that forms name a framework
// class: its base with nothing added (the binding is the base's own).
class KvxdxDBTreeList : public vireo::ui::DBTreeList
{
    Q_OBJECT

public:
    using vireo::ui::DBTreeList::DBTreeList;
};

} // namespace kvx

#pragma once

#include "vireo/ui/DBPickList.h"

namespace kvx {

// The framework's name for the data-aware image combo (items shown for the values stored), so that forms name a framework
// class: its base with nothing added (the binding is the base's own).
class KvxdxDBImageEdit : public vireo::ui::DBPickList
{
    Q_OBJECT

public:
    using vireo::ui::DBPickList::DBPickList;
};

} // namespace kvx

#pragma once

#include "vireo/ui/DBCheckBox.h"

namespace kvx {

// The framework's name for the data-aware check box, so that forms name a framework
// class: its base with nothing added (the binding is the base's own).
class KvxdxDBCheckEdit : public vireo::ui::DBCheckBox
{
    Q_OBJECT

public:
    using vireo::ui::DBCheckBox::DBCheckBox;
};

} // namespace kvx

#pragma once

#include "vireo/ui/DBGraphicEdit.h"

namespace kvx {

// The framework's name for the data-aware picture, so that forms name a framework
// class: its base with nothing added (the binding is the base's own).
class KvxdxDBGraphicEdit : public vireo::ui::DBGraphicEdit
{
    Q_OBJECT

public:
    using vireo::ui::DBGraphicEdit::DBGraphicEdit;
};

} // namespace kvx

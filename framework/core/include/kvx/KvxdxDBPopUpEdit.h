#pragma once

#include "vireo/ui/DBButtonEdit.h"

namespace kvx {

// The framework's name for the data-aware pop-up edit (its button opens the owner's pop-up), so that forms name a framework
// class: its base with nothing added (the binding is the base's own).
class KvxdxDBPopUpEdit : public vireo::ui::DBButtonEdit
{
    Q_OBJECT

public:
    using vireo::ui::DBButtonEdit::DBButtonEdit;
};

} // namespace kvx

#pragma once

#include <QSpinBox>

namespace kvx {

// The framework's name for the data-aware spin edit, so that forms name a framework class; it is its base
// with nothing added.
class KvxdxDBSpinEdit : public QSpinBox
{
    Q_OBJECT

public:
    using QSpinBox::QSpinBox;
};

} // namespace kvx

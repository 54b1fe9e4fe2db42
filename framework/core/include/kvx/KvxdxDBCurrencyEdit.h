#pragma once

#include <QDoubleSpinBox>

namespace kvx {

// The framework's name for the data-aware currency edit, so that forms name a framework class; it is its base
// with nothing added.
class KvxdxDBCurrencyEdit : public QDoubleSpinBox
{
    Q_OBJECT

public:
    using QDoubleSpinBox::QDoubleSpinBox;
};

} // namespace kvx

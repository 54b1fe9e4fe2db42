#pragma once

#include <QComboBox>

namespace kvx {

// The framework's name for the data-aware extended lookup edit, so that forms name a framework class; it is its base
// with nothing added.
class KvxdxDBExtLookupEdit : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;
};

} // namespace kvx

#pragma once

#include <QComboBox>

namespace kvx {

// The framework's name for the data-aware pick list, so that forms name a framework class; it is its base
// with nothing added.
class KvxdxDBPickEdit : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;
};

} // namespace kvx

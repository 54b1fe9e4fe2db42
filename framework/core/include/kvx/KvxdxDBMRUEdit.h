#pragma once

#include <QComboBox>

namespace kvx {

// The framework's name for the data-aware most-recently-used edit, so that forms name a framework class; it is its base
// with nothing added.
class KvxdxDBMRUEdit : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;
};

} // namespace kvx

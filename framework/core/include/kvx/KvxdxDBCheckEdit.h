#pragma once

#include <QCheckBox>

namespace kvx {

// The framework's name for the data-aware check box, so that forms name a framework class; it is its base
// with nothing added.
class KvxdxDBCheckEdit : public QCheckBox
{
    Q_OBJECT

public:
    using QCheckBox::QCheckBox;
};

} // namespace kvx

#pragma once

#include <QLineEdit>

namespace kvx {

// The framework's name for the data-aware calculator edit, so that forms name a framework class; it is its base
// with nothing added.
class KvxdxDBCalcEdit : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;
};

} // namespace kvx

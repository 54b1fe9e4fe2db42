#pragma once

#include <QLineEdit>

namespace kvx {

// The framework's name for the masked edit, so that forms name a framework class; it is its base
// with nothing added.
class KvxdxMaskEdit : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;
};

} // namespace kvx

#pragma once

#include <QLineEdit>

namespace kvx {

// The framework's name for the data-aware edit with a button, so that forms name a framework class; it is its base
// with nothing added.
class KvxdxDBButtonEdit : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;
};

} // namespace kvx

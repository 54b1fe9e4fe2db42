#pragma once

#include <QTimeEdit>

namespace kvx {

// The framework's name for the data-aware time edit, so that forms name a framework class; it is its base
// with nothing added.
class KvxdxDBTimeEdit : public QTimeEdit
{
    Q_OBJECT

public:
    using QTimeEdit::QTimeEdit;
};

} // namespace kvx

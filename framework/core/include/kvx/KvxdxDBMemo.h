#pragma once

#include <QPlainTextEdit>

namespace kvx {

// The framework's name for the data-aware memo, so that forms name a framework class; it is its base
// with nothing added.
class KvxdxDBMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    using QPlainTextEdit::QPlainTextEdit;
};

} // namespace kvx

#pragma once

#include <QDateEdit>

namespace kvx {

// The framework's name for the data-aware date edit, so that forms name a framework class; it is its base
// with nothing added.
class KvxdxDBDateEdit : public QDateEdit
{
    Q_OBJECT

public:
    using QDateEdit::QDateEdit;
};

} // namespace kvx

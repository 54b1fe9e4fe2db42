#pragma once

#include <QLabel>

namespace kvx {

// The framework's name for the data-aware picture, so that forms name a framework class; it is its base
// with nothing added.
class KvxdxDBGraphicEdit : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;
};

} // namespace kvx

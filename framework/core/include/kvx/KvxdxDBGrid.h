#pragma once

#include <QTableView>

namespace kvx {

// The framework's name for the data-aware grid, so that forms name a framework class; it is its base
// with nothing added.
class KvxdxDBGrid : public QTableView
{
    Q_OBJECT

public:
    using QTableView::QTableView;
};

} // namespace kvx

#pragma once

#include <QTreeView>

namespace kvx {

// The framework's name for the data-aware tree list, so that forms name a framework class; it is its base
// with nothing added.
class KvxdxDBTreeList : public QTreeView
{
    Q_OBJECT

public:
    using QTreeView::QTreeView;
};

} // namespace kvx

#pragma once

#include "vireo/db/DataSource.h"

namespace kvx {

// The framework's data source, so that forms name a framework class.
class KvxDataSource : public vireo::db::DataSource
{
    Q_OBJECT

public:
    using vireo::db::DataSource::DataSource;
};

} // namespace kvx

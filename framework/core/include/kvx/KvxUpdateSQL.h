#pragma once

#include "vireo/db/UpdateSql.h"

namespace kvx {

// The framework's cached-update statements (insert, modify, delete), so that forms name a
// framework class.
class KvxUpdateSQL : public vireo::db::UpdateSql
{
    Q_OBJECT

public:
    using vireo::db::UpdateSql::UpdateSql;
};

} // namespace kvx

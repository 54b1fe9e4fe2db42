#pragma once

#include "kvx/KvxQuery.h"

#include "vireo/db/StoredProc.h"

namespace kvx {

// The framework's stored procedure: with qtoAutoDatabaseName (its only option, set by default)
// it binds to the program's first open database when loaded, as KvxQuery does.
class KvxStoredProc : public vireo::db::StoredProc
{
    Q_OBJECT

public:
    explicit KvxStoredProc(QObject *owner = nullptr);

    KvxQueryOptions KVXOptions() const { return m_options; }
    void SetKVXOptions(KvxQueryOptions options) { m_options = options & qtoAutoDatabaseName; }

    void loaded() override;

private:
    KvxQueryOptions m_options = qtoAutoDatabaseName;
};

} // namespace kvx

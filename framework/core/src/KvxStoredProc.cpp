/*
 * Points a stored procedure at the first open database while it loads, when qtoAutoDatabaseName is
 * set.
 */
#include "kvx/KvxStoredProc.h"

#include "vireo/db/Session.h"

namespace kvx {

KvxStoredProc::KvxStoredProc(QObject *owner) : StoredProc(owner) {}

void KvxStoredProc::loaded()
{
    if (m_options.testFlag(qtoAutoDatabaseName))
        if (auto db = vireo::db::Session::firstOpen())
            setDatabase(*db);
    StoredProc::loaded();
}

} // namespace kvx

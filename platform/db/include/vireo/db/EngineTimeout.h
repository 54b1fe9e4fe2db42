#pragma once

#include "vireo/db/FbError.h"

namespace vireo::db {

// The embedded engine did not open a local database within the time allowed: it waits for a
// lock that a dead program left held. The attempt is abandoned (it may still finish later, and
// is then closed); the process cannot rely on the engine any more and ends without its
// shutdown, which would wait as well.
class EngineTimeout : public DbUsageError
{
public:
    explicit EngineTimeout(const QString &message);
};

} // namespace vireo::db

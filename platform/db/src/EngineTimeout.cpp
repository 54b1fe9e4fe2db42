/*
 * Builds the timeout error by handing its message to DbUsageError unchanged.
 */
#include "vireo/db/EngineTimeout.h"

namespace vireo::db {

EngineTimeout::EngineTimeout(const QString &message) : DbUsageError(message) {}

} // namespace vireo::db

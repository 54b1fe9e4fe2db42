/*
 * Errors of the database layer: FbError keeps the engine's status codes and SQL code beside the
 * message, DbUsageError the message alone.
 */
#include "vireo/db/FbError.h"

#include <algorithm>

namespace vireo::db {

FbError::FbError(std::vector<std::intptr_t> codes, int sqlCode, const QString &message)
    : vireo::Error(message), m_codes(std::move(codes)), m_sqlCode(sqlCode)
{
}

bool FbError::hasCode(std::intptr_t code) const
{
    return std::find(m_codes.begin(), m_codes.end(), code) != m_codes.end();
}

DbUsageError::DbUsageError(const QString &message) : vireo::Error(message) {}

} // namespace vireo::db

#pragma once

#include "vireo/Error.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace vireo::db {

// An error reported by the Firebird engine (or client library). Carries every gdscode of the
// status vector in order, the SQLCODE derived from it and the engine's formatted message.
class FbError : public vireo::Error
{
public:
    FbError(std::vector<std::intptr_t> codes, int sqlCode, const QString &message);

    // First gdscode of the vector (0 when the vector held none).
    std::intptr_t gdsCode() const { return m_codes.empty() ? 0 : m_codes.front(); }
    const std::vector<std::intptr_t> &gdsCodes() const { return m_codes; }
    bool hasCode(std::intptr_t code) const;
    int sqlCode() const { return m_sqlCode; }

private:
    std::vector<std::intptr_t> m_codes;
    int m_sqlCode;
};

// A failure of the data layer itself (misuse, a value that cannot be converted, a closed
// statement): never an engine error.
class DbUsageError : public vireo::Error
{
public:
    explicit DbUsageError(const QString &message);
};

// gdscodes the layer's callers test for by name.
namespace gds {
inline constexpr std::intptr_t UniqueKeyViolation = 335544665;  // isc_unique_key_violation
inline constexpr std::intptr_t NoDuplicates = 335544349;        // isc_no_dup
inline constexpr std::intptr_t ForeignKey = 335544466;          // isc_foreign_key
inline constexpr std::intptr_t Deadlock = 335544336;            // isc_deadlock
inline constexpr std::intptr_t UpdateConflict = 335544451;      // isc_update_conflict
inline constexpr std::intptr_t LockConflict = 335544345;        // isc_lock_conflict
inline constexpr std::intptr_t TableUnknown = 335544580;        // isc_dsql_relation_err
inline constexpr std::intptr_t DsqlError = 335544569;           // isc_dsql_error
inline constexpr std::intptr_t LoginFailed = 335544472;         // isc_login
inline constexpr std::intptr_t IoError = 335544344;             // isc_io_error
inline constexpr std::intptr_t NetworkError = 335544721;        // isc_network_error
inline constexpr std::intptr_t ConnectionLost = 335544726;      // isc_net_read_err
inline constexpr std::intptr_t Transliteration = 335544565;     // isc_transliteration_failed
inline constexpr std::intptr_t ArithmeticOrTruncation = 335544321; // isc_arith_except
inline constexpr std::intptr_t StringTruncation = 335544914;    // isc_string_truncation
inline constexpr std::intptr_t NoSuchGenerator = 335544463;     // isc_gennotdef
} // namespace gds

} // namespace vireo::db

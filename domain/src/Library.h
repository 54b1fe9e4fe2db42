#pragma once

#include "vireo/db/Database.h"
#include "vireo/db/FbError.h"
#include "vireo/db/Session.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/db/Value.h"

#include <cstdint>

namespace vireo::domain::detail {

using namespace Qt::StringLiterals;

// The application's one open database, on which every library helper works.
inline db::Database applicationDatabase() { return db::Session::first(); }

// A column read as a 32-bit integer, 0 for null (as the original's AsInteger).
inline std::int32_t asInt32(const db::Value &v)
{
    if (db::isNull(v))
        return 0;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok) {
        const double d = v.toDouble(&ok);
        if (ok)
            return static_cast<std::int32_t>(d);
        throw db::DbUsageError(u"'%1' não é um valor inteiro válido."_s.arg(v.toString()));
    }
    return static_cast<std::int32_t>(n);
}

} // namespace vireo::domain::detail

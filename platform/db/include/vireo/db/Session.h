#pragma once

#include "vireo/db/Database.h"

#include <optional>

namespace vireo::db {

// The program's open databases in the order they were registered. The host registers its one
// connection; data sets and library helpers that are given no database take the first open.
class Session
{
public:
    static void registerDatabase(const Database &db);
    static void unregisterDatabase(const Database &db);
    static std::optional<Database> firstOpen();
    // As firstOpen, or DbUsageError "Nenhum banco de dados aberto." when there is none.
    static Database first();
};

} // namespace vireo::db

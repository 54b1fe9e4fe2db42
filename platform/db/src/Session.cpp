/*
 * Keeps a process-wide list of database handles, so that code without a Database at hand can get
 * the first one still attached. Registration order decides which one is first, and one mutex
 * guards the list. Entries are weak pointers, so being listed keeps no connection alive, and a
 * handle has to be locked before use.
 */
#include "Internal.h"

#include "vireo/db/Session.h"

#include <algorithm>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace vireo::db {

namespace {
std::mutex mutex;
std::vector<std::weak_ptr<AttachmentHandle>> &registry()
{
    static std::vector<std::weak_ptr<AttachmentHandle>> r;
    return r;
}
} // namespace

void Session::registerDatabase(const Database &db)
{
    if (!db.handle())
        throw DbUsageError(u"O banco de dados não está aberto."_s);
    std::lock_guard lock(mutex);
    auto &r = registry();
    const bool known = std::any_of(r.begin(), r.end(), [&](const auto &w) { return w.lock() == db.handle(); });
    if (!known)
        r.push_back(db.handle());
}

void Session::unregisterDatabase(const Database &db)
{
    std::lock_guard lock(mutex);
    auto &r = registry();
    r.erase(std::remove_if(r.begin(), r.end(), [&](const auto &w) {
                auto h = w.lock();
                // Handles destroyed since they were registered are dropped in the same pass.
                return !h || h == db.handle();
            }),
            r.end());
}

std::optional<Database> Session::firstOpen()
{
    std::lock_guard lock(mutex);
    for (const auto &w : registry()) {
        auto h = w.lock();
        if (h && h->attachment)
            return Database(h);
    }
    return std::nullopt;
}

Database Session::first()
{
    auto db = firstOpen();
    if (!db)
        throw DbUsageError(u"Nenhum banco de dados aberto."_s);
    return std::move(*db);
}

} // namespace vireo::db

#pragma once

#include "vireo/db/Database.h"

#include <functional>
#include <memory>

namespace vireo::db {

struct TransactionHandle;

// The connection-wide transaction of a database (Database::startWork) for the length of a
// block. It starts the transaction, or joins the one already active; the outermost scope
// decides: its commit() commits, and leaving it without commit() rolls back. A joined scope
// commits nothing; left without commit() (an error passing through) it dooms the outer
// transaction, whose commit then rolls back and fails, so that a part that failed half-way is
// never committed with the rest.
//
//     WorkScope work(db);
//     owners->ApplyUpdates();   // join the scope: both written, or neither
//     works->ApplyUpdates();
//     work.commit();
class WorkScope
{
public:
    explicit WorkScope(const Database &db, const TransactionOptions &options = {});
    ~WorkScope();
    WorkScope(const WorkScope &) = delete;
    WorkScope &operator=(const WorkScope &) = delete;

    // True when the scope joined a transaction that was already active.
    bool joined() const { return m_joined; }
    // Ends the scope's part: commits the transaction when the scope started it.
    void commit();

    // Runs action once the transaction has been committed (by this scope or by the outer one);
    // dropped when it is rolled back.
    void onCommit(std::function<void()> action);
    // Runs action once the transaction has been rolled back, in whatever way; dropped when it
    // is committed.
    void onRollback(std::function<void()> action);

private:
    bool stillCurrent() const;

    Database m_db; // a copy shares the attachment
    std::shared_ptr<TransactionHandle> m_work;
    bool m_joined = false;
    bool m_done = false;
};

} // namespace vireo::db

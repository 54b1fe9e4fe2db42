#pragma once

#include "vireo/db/Database.h"

#include <memory>

namespace vireo::db {

struct TransactionHandle;

// A transaction; rolled back when destroyed while still active. Move-only.
class Transaction
{
public:
    Transaction();
    ~Transaction();
    Transaction(Transaction &&) noexcept;
    Transaction &operator=(Transaction &&) noexcept;
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool isActive() const;
    void commit();
    void rollback();
    // Commits the work done so far and keeps the transaction (and its cursors) open.
    void commitRetaining();

    // DDL or any statement without parameters and result, run as written.
    void executeImmediate(const QString &sql);
    // Prepare, bind, execute a statement without result; returns the rows affected.
    int execute(const QString &sql, const std::vector<Value> &params = {});
    std::vector<Row> queryAll(const QString &sql, const std::vector<Value> &params = {});
    Value scalar(const QString &sql, const std::vector<Value> &params = {});

    const std::shared_ptr<TransactionHandle> &handle() const { return m_handle; }

private:
    friend class Database;
    explicit Transaction(std::shared_ptr<TransactionHandle> h);
    std::shared_ptr<TransactionHandle> m_handle;
};

template <class F>
decltype(auto) Database::autoRun(F &&fn)
{
    if (inWork()) {
        Transaction t = work();
        return fn(t);
    }
    Transaction t = startTransaction();
    if constexpr (std::is_void_v<decltype(fn(t))>) {
        fn(t);
        t.commit();
    } else {
        auto result = fn(t);
        t.commit();
        return result;
    }
}

} // namespace vireo::db

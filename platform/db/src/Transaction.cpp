/*
 * Ends transactions and runs SQL inside them. Transaction objects hold a shared TransactionHandle,
 * whose non-null transaction pointer is what makes them active; destroying the handle rolls back
 * whatever is still open. Each full commit or rollback clears that pointer first and then calls
 * ended(), which runs the callbacks queued for that outcome.
 */
#include "Internal.h"

#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"

using namespace Qt::StringLiterals;

namespace vireo::db {

using detail::Status;

TransactionHandle::~TransactionHandle() { rollbackQuietly(); }

void TransactionHandle::rollbackQuietly() noexcept
{
    if (!transaction)
        return;
    Status st;
    transaction->rollback(st.get());
    // A rollback that fails (the connection is gone) still frees the client's object.
    if (st.failed())
        transaction->release();
    transaction = nullptr;
    ended(false);
}

void TransactionHandle::ended(bool committed)
{
    // The chosen list is moved out and both are emptied before anything runs, so each action runs
    // at most once and those of the other outcome are dropped.
    const auto actions = std::move(committed ? afterCommit : afterRollback);
    afterCommit.clear();
    afterRollback.clear();
    for (const auto &action : actions)
        action();
}

Transaction::Transaction() = default;
Transaction::~Transaction() = default;
Transaction::Transaction(Transaction &&) noexcept = default;
Transaction &Transaction::operator=(Transaction &&) noexcept = default;
Transaction::Transaction(std::shared_ptr<TransactionHandle> h) : m_handle(std::move(h)) {}

bool Transaction::isActive() const { return m_handle && m_handle->transaction; }

static void requireActive(const Transaction &t)
{
    if (!t.isActive())
        throw DbUsageError(u"A transação não está ativa."_s);
}

void Transaction::commit()
{
    requireActive(*this);
    // A doomed transaction cannot be committed: it is rolled back, its rollback actions run, and
    // the caller gets an exception.
    if (m_handle->doomed) {
        rollback();
        throw DbUsageError(u"A transação foi desfeita porque uma de suas partes falhou."_s);
    }
    Status st;
    m_handle->transaction->commit(st.get());
    // A failed commit leaves here by exception with the pointer still set, so the transaction
    // stays active and can be rolled back.
    st.check();
    m_handle->transaction = nullptr;
    m_handle->ended(true);
}

void Transaction::rollback()
{
    requireActive(*this);
    Status st;
    m_handle->transaction->rollback(st.get());
    st.check();
    m_handle->transaction = nullptr;
    m_handle->ended(false);
}

void Transaction::commitRetaining()
{
    requireActive(*this);
    Status st;
    // The transaction stays open, so the pointer is kept and queued actions wait for the final
    // commit or rollback.
    m_handle->transaction->commitRetaining(st.get());
    st.check();
}

void Transaction::executeImmediate(const QString &sql)
{
    requireActive(*this);
    const auto db = m_handle->attachment();
    if (!db || !db->attachment)
        throw DbUsageError(u"O banco de dados não está aberto."_s);
    Status st;
    // Length 0 tells the engine that the text is null-terminated; the temporary UTF-8 buffer lives
    // until the call returns.
    db->attachment->execute(st.get(), m_handle->transaction, 0, sql.toUtf8().constData(), 1, nullptr,
                                      nullptr, nullptr, nullptr);
    st.check();
}

int Transaction::execute(const QString &sql, const std::vector<Value> &params)
{
    requireActive(*this);
    Database db(m_handle->attachment());
    Statement s = db.prepare(*this, sql);
    s.setParams(params);
    s.execute(*this);
    return s.rowsAffected();
}

std::vector<Row> Transaction::queryAll(const QString &sql, const std::vector<Value> &params)
{
    requireActive(*this);
    Database db(m_handle->attachment());
    Statement s = db.prepare(*this, sql);
    s.setParams(params);
    s.execute(*this);
    std::vector<Row> rows;
    while (s.fetch())
        rows.push_back(s.row());
    return rows;
}

Value Transaction::scalar(const QString &sql, const std::vector<Value> &params)
{
    requireActive(*this);
    Database db(m_handle->attachment());
    Statement s = db.prepare(*this, sql);
    s.setParams(params);
    s.execute(*this);
    // No row gives a null Value, which the caller cannot tell from a null in the first column.
    if (!s.fetch() || s.columnCount() == 0)
        return Value();
    return s.value(0);
}

} // namespace vireo::db

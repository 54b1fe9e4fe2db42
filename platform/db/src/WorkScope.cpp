/*
 * Ties a block of work to a transaction: the outermost scope starts and commits it, while a nested
 * one joins it. Leaving without commit() rolls back the outermost scope's transaction, but a
 * joined scope only marks it doomed, which makes Transaction::commit() refuse it.
 */
#include "vireo/db/WorkScope.h"

#include "Internal.h"

#include "vireo/db/Transaction.h"

using namespace Qt::StringLiterals;

namespace vireo::db {

WorkScope::WorkScope(const Database &db, const TransactionOptions &options) : m_db(db)
{
    m_joined = m_db.inWork();
    if (!m_joined)
        m_db.startWork(options);
    m_work = m_db.work().handle();
}

WorkScope::~WorkScope()
{
    if (m_done || !stillCurrent())
        return;
    if (m_joined) {
        m_work->doomed = true;
        return;
    }
    // An error is passing through (or the block forgot to commit): never throw from here.
    m_work->attachment()->work.reset();
    // The attachment lets go of the work first, so rollback actions no longer find it as current.
    m_work->rollbackQuietly();
}

bool WorkScope::stillCurrent() const
{
    const auto attachment = m_work->attachment();
    return m_work->transaction && attachment && attachment->work == m_work;
}

void WorkScope::commit()
{
    if (m_done)
        throw DbUsageError(u"O bloco da transação já foi concluído."_s);
    if (!stillCurrent())
        throw DbUsageError(u"A transação do bloco já foi encerrada."_s);
    // A commit the engine refuses leaves the transaction to this scope's rollback.
    if (!m_joined)
        m_db.commitWork();
    // Reached only if the commit did not throw; otherwise the destructor still rolls back.
    m_done = true;
}

void WorkScope::onCommit(std::function<void()> action)
{
    if (!m_work->transaction)
        throw DbUsageError(u"A transação do bloco já foi encerrada."_s);
    // The list sits on the shared handle, so an action added in a joined scope waits for the outer
    // commit.
    m_work->afterCommit.push_back(std::move(action));
}

void WorkScope::onRollback(std::function<void()> action)
{
    if (!m_work->transaction)
        throw DbUsageError(u"A transação do bloco já foi encerrada."_s);
    m_work->afterRollback.push_back(std::move(action));
}

} // namespace vireo::db

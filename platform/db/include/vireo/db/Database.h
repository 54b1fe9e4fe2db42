#pragma once

#include "vireo/db/ConnectionParams.h"
#include "vireo/db/Value.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <type_traits>
#include <vector>

namespace vireo::db {

using namespace Qt::StringLiterals;

class Transaction;
class Statement;
struct AttachmentHandle;

using Row = std::vector<Value>;

struct TransactionOptions
{
    enum class Isolation { ReadCommitted, Snapshot };
    Isolation isolation = Isolation::ReadCommitted;
    bool readOnly = false;
    // Seconds to wait for a conflicting lock; 0 fails at once, -1 waits forever.
    int lockTimeout = 0;
};

struct CreateOptions
{
    int pageSize = 8192;
    QString defaultCharSet = u"WIN1252"_s;
};

// A shared handle to one attachment to a Firebird database. Copies are cheap and share the
// attachment: it stays open while any copy, transaction or statement made from it lives, and
// closes when the last of them goes. detach() closes it for every copy at once (the host's
// close-all relies on that: no data set left holding a copy keeps the file open); afterwards
// each copy reports isOpen() false and refuses work. Transactions and statements keep their
// attachment alive, so they may outlive the handles safely.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database &);
    Database &operator=(const Database &);
    Database(Database &&) noexcept;
    Database &operator=(Database &&) noexcept;

    static Database attach(const ConnectionParams &params);
    // Creates a new database file (dialect 1) and returns the attachment to it.
    // Refuses an existing local file.
    static Database create(const ConnectionParams &params, const CreateOptions &options = {});

    bool isOpen() const;
    // Closes the attachment for every copy. Refused (DbUsageError) while a transaction on it
    // is active, the connection-wide one or another (an open data set's): the attachment then
    // stays open and usable. Closing a closed or empty handle does nothing.
    void detach();
    // Removes the database file; the attachment is gone afterwards.
    void drop();

    const ConnectionParams &params() const;

    Transaction startTransaction(const TransactionOptions &options = {});

    // The connection-wide transaction of the desktop-engine model (start, commit, rollback,
    // "in transaction"): while it is active, autoRun() work takes part in it.
    void startWork(const TransactionOptions &options = {});
    bool inWork() const;
    Transaction work();
    void commitWork();
    void rollbackWork();
    // Runs fn(Transaction &) in the connection-wide transaction when one is active, else in a
    // transaction of its own that is committed when fn returns and rolled back when it throws.
    // (Defined in Transaction.h.)
    template <class F>
    decltype(auto) autoRun(F &&fn);

    // Prepares a statement (dialect 1) with :NAME or ? parameters.
    Statement prepare(Transaction &tr, const QString &sql);

    // Runs a statement with no result in its own transaction and commits it.
    // DDL goes through here or Transaction::executeImmediate (no parameter parsing).
    void executeCommitted(const QString &sql, const std::vector<Value> &params = {});

    // Convenience: run a query in its own read-committed transaction and return all rows.
    std::vector<Row> queryAll(const QString &sql, const std::vector<Value> &params = {});
    // First column of the first row, or null when there is no row.
    Value scalar(const QString &sql, const std::vector<Value> &params = {});

    // Identifies the attachment: copies of one handle share it.
    std::shared_ptr<AttachmentHandle> handle() const { return m_handle; }

private:
    friend class Session;
    friend class Transaction;
    explicit Database(std::shared_ptr<AttachmentHandle> h);
    std::shared_ptr<AttachmentHandle> m_handle;
};

// Sets the embedded engine's lock directory to one of this user's own (unless FIREBIRD_LOCK
// is already set). Called by the layer before its first Firebird call; idempotent.
void prepareEnvironment();

} // namespace vireo::db

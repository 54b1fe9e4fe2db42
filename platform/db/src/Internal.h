#pragma once

#include "vireo/db/ConnectionParams.h"
#include "vireo/db/FbError.h"

#include <firebird/Interface.h>

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vireo::db::detail {

Firebird::IMaster *master();
Firebird::IUtil *util();

// A status object that throws FbError after a failing call.
class Status
{
public:
    Status();
    ~Status();
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    Firebird::CheckStatusWrapper *operator&() { return &m_wrapper; }
    Firebird::CheckStatusWrapper *get() { return &m_wrapper; }
    // Throws FbError when the last call failed; clears the status either way.
    void check();
    bool failed() const;

private:
    Firebird::IStatus *m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

FbError makeError(Firebird::IStatus *status);

QByteArray toUtf8Checked(const QString &s);

// A column of a statement's current row as it lies in the engine's message.
struct RawColumn
{
    unsigned type = 0;   // SQL_TEXT, SQL_VARYING, SQL_LONG, ...
    int scale = 0;
    int subType = 0;
    bool octets = false; // OCTETS text: bytes, not characters
    bool null = true;
    const unsigned char *data = nullptr;
    unsigned length = 0;
};

} // namespace vireo::db::detail

namespace vireo::db {

struct TransactionHandle;

struct AttachmentHandle
{
    Firebird::IAttachment *attachment = nullptr;
    ConnectionParams params;
    // The connection-wide transaction; it refers back to this handle weakly, so it never keeps
    // the attachment alive by itself.
    std::shared_ptr<TransactionHandle> work;
    // The other transactions started on it: the engine refuses to detach while one is active
    // and leaves the attachment shut down, so detach checks them first.
    std::vector<std::weak_ptr<TransactionHandle>> transactions;
    ~AttachmentHandle();
    void detach();
};

struct TransactionHandle
{
    std::shared_ptr<AttachmentHandle> db;   // ordinary transactions keep their attachment
    std::weak_ptr<AttachmentHandle> weakDb; // the connection-wide one does not
    Firebird::ITransaction *transaction = nullptr;
    // Set by a WorkScope that joined this transaction and ended without commit: a part of the
    // work failed, so the whole of it may only be rolled back.
    bool doomed = false;
    // Run once the transaction has ended, by how it ended (WorkScope::onCommit, onRollback).
    std::vector<std::function<void()>> afterCommit;
    std::vector<std::function<void()>> afterRollback;
    ~TransactionHandle();
    void rollbackQuietly() noexcept;
    // The transaction has ended: runs the actions of how it ended and drops the others.
    void ended(bool committed);
    std::shared_ptr<AttachmentHandle> attachment() const { return db ? db : weakDb.lock(); }
};

} // namespace vireo::db

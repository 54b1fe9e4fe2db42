/*
 * Opens, creates, closes and drops Firebird databases and starts transactions on them. Copies of a
 * Database share one AttachmentHandle, so closing through one copy closes them all. Opening
 * gathers the options in a parameter block, then attaches directly or on a helper thread with a
 * time limit. A handle has one work slot for a current transaction, beside a list of weak
 * references to transactions started separately; detach refuses to run while one of either kind is
 * active. The query helpers at the end each run in a short transaction of their own.
 */
#include "Internal.h"

#include "vireo/db/Database.h"
#include "vireo/db/EngineTimeout.h"
#include "vireo/db/LockDirectory.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>

#include <ibase.h>
#include <iberror.h>

using namespace Qt::StringLiterals;

namespace vireo::db {

using namespace Firebird;
using detail::Status;

// Dialect given to databases made by create. In dialect 1 double quotes delimit strings and DATE
// also carries a time, so changing it alters how SQL text is read.
static constexpr unsigned kDialect = 1;

// Cannot throw, so a failed detach is answered by releasing the interface. The work transaction
// goes first, while the attachment it belongs to still exists.
AttachmentHandle::~AttachmentHandle()
{
    work.reset();
    if (!attachment)
        return;
    Status st;
    attachment->detach(st.get());
    if (st.failed())
        attachment->release();
    attachment = nullptr;
}

void AttachmentHandle::detach()
{
    if (!attachment)
        return;
    // The list holds weak references: an expired one, or a handle whose transaction is already
    // null, does not count as active. The work transaction is not in this list, so it is tested
    // separately below.
    const bool active = std::any_of(transactions.begin(), transactions.end(), [](const auto &w) {
        const auto t = w.lock();
        return t && t->transaction;
    });
    if (active || (work && work->transaction))
        throw DbUsageError(u"Há uma transação ativa no banco de dados."_s);
    work.reset();
    transactions.clear();
    Status st;
    attachment->detach(st.get());
    if (st.failed()) {
        try {
            // check() turns the status into an FbError, whose codes can then be searched. An error
            // outside the list is rethrown with the attachment kept, so detach can be called
            // again.
            st.check();
        } catch (const FbError &e) {
            // A connection the server or the engine already ended is gone all the same: keeping
            // it would leave the program unable to close.
            for (const std::intptr_t gone : {gds::NetworkError, gds::ConnectionLost, std::intptr_t(isc_net_write_err),
                                             std::intptr_t(isc_lost_db_connection), std::intptr_t(isc_att_shutdown),
                                             std::intptr_t(isc_shutdown)}) {
                if (e.hasCode(gone)) {
                    attachment->release();
                    attachment = nullptr;
                    return;
                }
            }
            throw;
        }
    }
    attachment = nullptr;
}

namespace {

// Owns a Firebird parameter block builder, used for both database (DPB) and transaction (TPB)
// options. Each call has its own Status and throws on failure. The pointer from buffer() belongs
// to the builder, so it must not outlive this object or be kept across later insertions.
class Xpb
{
public:
    explicit Xpb(unsigned kind)
    {
        Status st;
        m_builder = detail::util()->getXpbBuilder(st.get(), kind, nullptr, 0);
        st.check();
    }
    ~Xpb() { m_builder->dispose(); }
    void tag(unsigned char t)
    {
        Status st;
        m_builder->insertTag(st.get(), t);
        st.check();
    }
    void str(unsigned char t, const QByteArray &v)
    {
        Status st;
        m_builder->insertString(st.get(), t, v.constData());
        st.check();
    }
    void num(unsigned char t, int v)
    {
        Status st;
        m_builder->insertInt(st.get(), t, v);
        st.check();
    }
    unsigned length()
    {
        Status st;
        const unsigned n = m_builder->getBufferLength(st.get());
        st.check();
        return n;
    }
    const unsigned char *buffer()
    {
        Status st;
        const unsigned char *b = m_builder->getBuffer(st.get());
        st.check();
        return b;
    }

private:
    IXpbBuilder *m_builder = nullptr;
};

// An empty user name or password is left out of the block rather than sent as an empty value. The
// network settings apply only when isRemote() holds.
void putCredentials(Xpb &dpb, const ConnectionParams &p)
{
    if (!p.userName.isEmpty())
        dpb.str(isc_dpb_user_name, p.userName.toUtf8());
    if (!p.password.isEmpty())
        dpb.str(isc_dpb_password, p.password.toUtf8());
    // The program's text is UTF-8; the engine transliterates to the columns' WIN1252.
    dpb.str(isc_dpb_lc_ctype, p.characterSet == CharacterSet::Win1252 ? QByteArrayLiteral("WIN1252")
                                                                      : QByteArrayLiteral("UTF8"));
    // Over the network: SRP logins only, and no session without wire encryption, whatever
    // the client's firebird.conf says.
    if (p.isRemote())
        dpb.str(isc_dpb_config, QByteArrayLiteral("WireCrypt = Required\nAuthClient = Srp256, Srp"));
    // A server that does not answer must not hang the caller.
    if (p.connectTimeout > 0 && p.isRemote())
        dpb.num(isc_dpb_connect_timeout, p.connectTimeout);
}

// Throws before a thread or an engine call is started when there is no name. The same string
// serves local and remote databases.
QByteArray nativePath(const ConnectionParams &p)
{
    if (p.serverName.isEmpty())
        throw DbUsageError(u"Nenhum banco de dados foi informado."_s);
    return p.serverName.toUtf8();
}

IAttachment *openNow(bool create, const QByteArray &path, const QByteArray &dpb)
{
    IProvider *provider = detail::master()->getDispatcher();
    Status st;
    const auto *buffer = reinterpret_cast<const unsigned char *>(dpb.constData());
    IAttachment *att = create ? provider->createDatabase(st.get(), path.constData(), unsigned(dpb.size()), buffer)
                              : provider->attachDatabase(st.get(), path.constData(), unsigned(dpb.size()), buffer);
    // Released before the status is checked, so the provider reference is not leaked when check()
    // throws.
    provider->release();
    st.check();
    return att;
}

// After an abandoned attach the engine's own shutdown at exit would wait for the same lock:
// the process ends without it, with its exit status and its output flushed.
void endWithoutEngineShutdown()
{
    static std::once_flag once;
    // Exit handlers run in reverse order of registration, so this one runs ahead of those
    // registered earlier, and _Exit then skips them. _Exit does not flush stdio either, hence the
    // fflush first. The once flag keeps repeated time-outs from registering it again.
    std::call_once(once, [] {
#ifdef __GLIBC__
        ::on_exit(
            [](int status, void *) {
                std::fflush(nullptr);
                std::_Exit(status);
            },
            nullptr);
#else
        std::atexit([] {
            std::fflush(nullptr);
            std::_Exit(EXIT_FAILURE);
        });
#endif
    });
}

// Builds the text shown after a time-out. It looks up which programs use the lock directory, so
// the user knows what to close; with none found, only the directory path is given.
QString stalledMessage(const ConnectionParams &p)
{
    const LockDirectory dir(qEnvironmentVariable("FIREBIRD_LOCK"));
    const QString users = LockDirectory::describe(dir.users());
    QString text = u"O banco de dados %1 não respondeu em %2 segundos: o Firebird deste computador está preso, à "
                   u"espera de um programa que terminou no meio do trabalho. Feche todas as janelas do VireoPref e "
                   u"do vireo-cli e tente de novo"_s.arg(p.serverName)
                       .arg(p.engineTimeout);
    if (users.isEmpty())
        text += u" (diretório de travas %1)."_s.arg(dir.path());
    else
        text += u" (programas que ainda usam o diretório de travas %1: %2)."_s.arg(dir.path(), users);
    return text;
}

// A local file is opened on a thread of its own: an engine jammed by a program killed inside
// its lock tables waits forever, and the caller gets EngineTimeout instead of hanging with it.
IAttachment *openAttachment(bool create, const ConnectionParams &params, Xpb &dpb)
{
    const QByteArray path = nativePath(params);
    // A deep copy of the block: after a time-out the caller's Xpb is destroyed while the thread
    // may still be reading these bytes.
    const QByteArray block(reinterpret_cast<const char *>(dpb.buffer()), qsizetype(dpb.length()));
    detail::master(); // sets up the environment on this thread first
    if (params.isRemote() || params.engineTimeout <= 0)
        return openNow(create, path, block);

    // Shared by the caller and the thread, and kept alive by whichever finishes last. Under the
    // mutex exactly one of done and abandoned becomes true, which settles who must close the
    // attachment.
    struct Pending
    {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        bool abandoned = false;
        IAttachment *attachment = nullptr;
        std::exception_ptr error;
    };
    auto pending = std::make_shared<Pending>();
    // Captures by value only, since the thread can outlive this call. With engineTimeout 30, an
    // attach that completes after 31 seconds finds abandoned set and detaches by itself; one that
    // completes after 2 seconds is handed over through pending.
    std::thread([pending, create, path, block] {
        IAttachment *att = nullptr;
        std::exception_ptr error;
        try {
            att = openNow(create, path, block);
        } catch (...) {
            error = std::current_exception(); // handed to the caller below
        }
        std::lock_guard lock(pending->mutex);
        if (pending->abandoned) {
            // The caller was told of the time-out; an attachment that came late is closed.
            if (att) {
                Status st;
                att->detach(st.get());
                if (st.failed())
                    att->release();
            }
            return;
        }
        pending->attachment = att;
        pending->error = error;
        pending->done = true;
        pending->finished.notify_all();
    }).detach();

    std::unique_lock lock(pending->mutex);
    // The predicate covers spurious wake-ups and a thread that finished before the wait began. On
    // false the lock is held again, so abandoned is set before the thread can publish a result.
    if (!pending->finished.wait_for(lock, std::chrono::seconds(params.engineTimeout), [&] { return pending->done; })) {
        pending->abandoned = true;
        lock.unlock();
        endWithoutEngineShutdown();
        throw EngineTimeout(stalledMessage(params));
    }
    // The engine's error is raised on the caller's thread, as if the attach had run there.
    if (pending->error)
        std::rethrow_exception(pending->error);
    return pending->attachment;
}

} // namespace

Database::Database() = default;
Database::~Database() = default;
Database::Database(const Database &) = default;
Database &Database::operator=(const Database &) = default;
Database::Database(Database &&) noexcept = default;
Database &Database::operator=(Database &&) noexcept = default;
Database::Database(std::shared_ptr<AttachmentHandle> h) : m_handle(std::move(h)) {}

Database Database::attach(const ConnectionParams &params)
{
    Xpb dpb(IXpbBuilder::DPB);
    putCredentials(dpb, params);
    auto h = std::make_shared<AttachmentHandle>();
    // If this throws, the handle still has a null attachment and its destructor has nothing to
    // detach.
    h->attachment = openAttachment(false, params, dpb);
    h->params = params;
    return Database(std::move(h));
}

Database Database::create(const ConnectionParams &params, const CreateOptions &options)
{
    // Only a local name can be looked up on this machine's disk; for a remote one the outcome is
    // left to the server.
    if (!params.isRemote() && QFileInfo::exists(params.serverName))
        throw DbUsageError(u"O arquivo %1 já existe."_s.arg(params.serverName));
    Xpb dpb(IXpbBuilder::DPB);
    putCredentials(dpb, params);
    dpb.num(isc_dpb_page_size, options.pageSize);
    dpb.num(isc_dpb_sql_dialect, int(kDialect));
    dpb.str(isc_dpb_set_db_charset, options.defaultCharSet.toUtf8());
    auto h = std::make_shared<AttachmentHandle>();
    h->attachment = openAttachment(true, params, dpb);
    h->params = params;
    return Database(std::move(h));
}

bool Database::isOpen() const { return m_handle && m_handle->attachment; }

void Database::detach()
{
    if (m_handle)
        m_handle->detach();
}

void Database::drop()
{
    if (!isOpen())
        throw DbUsageError(u"O banco de dados não está aberto."_s);
    Status st;
    m_handle->attachment->dropDatabase(st.get());
    // A failed drop throws here and leaves the database open. After success the shared attachment
    // is nulled, so other copies of this Database also report it as closed.
    st.check();
    m_handle->attachment = nullptr;
    m_handle.reset();
}

const ConnectionParams &Database::params() const
{
    // A static empty value, so the returned reference stays valid without a handle. After detach
    // the handle remains and its parameters can still be read; after drop they cannot through this
    // object.
    static const ConnectionParams none;
    return m_handle ? m_handle->params : none;
}

static ITransaction *startRaw(IAttachment *att, const TransactionOptions &options);

Transaction Database::startTransaction(const TransactionOptions &options)
{
    if (!isOpen())
        throw DbUsageError(u"O banco de dados não está aberto."_s);
    auto h = std::make_shared<TransactionHandle>();
    // The transaction refers to the handle through db, whereas startWork uses weakDb: there the
    // handle itself owns the transaction, and an owning link back would form a cycle that is never
    // freed.
    h->db = m_handle;
    h->transaction = startRaw(m_handle->attachment, options);
    auto &started = m_handle->transactions;
    // Expired entries are pruned at each start, so the list does not grow with every transaction
    // ever run.
    started.erase(std::remove_if(started.begin(), started.end(), [](const auto &w) { return w.expired(); }),
                  started.end());
    started.push_back(h);
    return Transaction(std::move(h));
}

void Database::startWork(const TransactionOptions &options)
{
    if (!isOpen())
        throw DbUsageError(u"O banco de dados não está aberto."_s);
    if (inWork())
        throw DbUsageError(u"Já existe uma transação ativa no banco de dados."_s);
    auto h = std::make_shared<TransactionHandle>();
    h->weakDb = m_handle;
    h->transaction = startRaw(m_handle->attachment, options);
    m_handle->work = std::move(h);
}

bool Database::inWork() const { return m_handle && m_handle->work && m_handle->work->transaction; }

Transaction Database::work()
{
    if (!inWork())
        throw DbUsageError(u"Não há transação ativa no banco de dados."_s);
    return Transaction(m_handle->work);
}

void Database::commitWork()
{
    Transaction t = work();
    t.commit();
    // The commit's actions may have started the next one.
    if (m_handle->work == t.handle())
        m_handle->work.reset();
}

void Database::rollbackWork()
{
    Transaction t = work();
    // Emptied before the rollback, so the slot is free even if rollback throws; t keeps the
    // transaction alive meanwhile.
    m_handle->work.reset();
    t.rollback();
}

// Translates the options into a TPB. A lockTimeout of 0 fails at once on a lock conflict, 5 waits
// up to 5 seconds, and a negative value waits without limit.
static ITransaction *startRaw(IAttachment *att, const TransactionOptions &options)
{
    Xpb tpb(IXpbBuilder::TPB);
    tpb.tag(options.readOnly ? isc_tpb_read : isc_tpb_write);
    if (options.isolation == TransactionOptions::Isolation::ReadCommitted) {
        tpb.tag(isc_tpb_read_committed);
        // Reads the latest committed version of a row instead of being held up by another
        // transaction's pending change.
        tpb.tag(isc_tpb_rec_version);
    } else {
        tpb.tag(isc_tpb_concurrency);
    }
    if (options.lockTimeout == 0) {
        tpb.tag(isc_tpb_nowait);
    } else {
        tpb.tag(isc_tpb_wait);
        if (options.lockTimeout > 0)
            tpb.num(isc_tpb_lock_timeout, options.lockTimeout);
    }
    Status st;
    ITransaction *tra = att->startTransaction(st.get(), tpb.length(), tpb.buffer());
    st.check();
    return tra;
}

// The commit is reached only if the statement did not throw. Without parameters the text goes
// through executeImmediate.
void Database::executeCommitted(const QString &sql, const std::vector<Value> &params)
{
    Transaction tr = startTransaction();
    if (params.empty())
        tr.executeImmediate(sql);
    else
        tr.execute(sql, params);
    tr.commit();
}

std::vector<Row> Database::queryAll(const QString &sql, const std::vector<Value> &params)
{
    // Read-only, read-committed and no waiting on locks. The rows are fetched in full before the
    // commit, so the result does not depend on an open transaction.
    Transaction tr = startTransaction({TransactionOptions::Isolation::ReadCommitted, true, 0});
    auto rows = tr.queryAll(sql, params);
    tr.commit();
    return rows;
}

Value Database::scalar(const QString &sql, const std::vector<Value> &params)
{
    Transaction tr = startTransaction({TransactionOptions::Isolation::ReadCommitted, true, 0});
    Value v = tr.scalar(sql, params);
    tr.commit();
    return v;
}

} // namespace vireo::db

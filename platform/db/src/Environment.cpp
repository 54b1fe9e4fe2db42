#include "Internal.h"

#include "vireo/db/Database.h"
#include "vireo/db/LockDirectory.h"
#include "vireo/db/TerminationRequest.h"

#include <QDir>
#include <QFileInfo>

#include <ibase.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vireo::db {

void prepareEnvironment()
{
    static std::once_flag once;
    std::call_once(once, [] {
#ifdef Q_OS_LINUX
        // Every date-time the layer reads becomes a local QDateTime, whose check calls mktime;
        // with TZ unset the C library reads /etc/localtime again on each call (a file-system
        // lookup per value, a third of a table copy's time). The same zone named once is read
        // once.
        if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(u"/etc/localtime"_s))
            qputenv("TZ", ":/etc/localtime");
#endif
        if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
            return;
        // The engine's default lock directory (/tmp/firebird) may belong to another user, and
        // then attaching fails; every user of this program gets a directory of their own.
        LockDirectory dir(LockDirectory::defaultPath());
        QDir().mkpath(dir.path());
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // One left jammed by a program killed inside it would hang this one's attach.
        dir.recover();
        qputenv("FIREBIRD_LOCK", QFile::encodeName(dir.path()));
    });
}

namespace {

std::mutex terminationMutex;
std::function<void()> terminationHandler;
std::atomic<bool> terminationHandlerSet{false};
bool signalsTaken = false;
int wakePipe[2] = {-1, -1};
struct sigaction previousTerm {};
struct sigaction previousInt {};

// Asked by the engine before it shuts down for a signal: non-zero keeps it running.
int confirmShutdown(const int reason, const int, void *)
{
    if (reason != fb_shutrsn_signal)
        return 0;
    std::function<void()> handler;
    {
        const std::lock_guard lock(terminationMutex);
        handler = terminationHandler;
    }
    if (!handler)
        return 0;
    handler();
    return 1;
}

// The engine's own signal handler starts a thread from inside the signal to ask its
// callbacks; under load that start can fail and the request is lost. So the program takes
// the signals itself: a byte through a pipe wakes a thread that asks the handler.
void onTerminationSignal(int sig, siginfo_t *info, void *context)
{
    if (terminationHandlerSet.load()) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakePipe[1], &byte, 1);
        return;
    }
    // No handler (any more): whatever was there before, the engine's shutdown included.
    const struct sigaction &before = sig == SIGTERM ? previousTerm : previousInt;
    if (before.sa_flags & SA_SIGINFO) {
        if (before.sa_sigaction)
            before.sa_sigaction(sig, info, context);
    } else if (before.sa_handler == SIG_DFL) {
        ::signal(sig, SIG_DFL);
        ::raise(sig);
    } else if (before.sa_handler != SIG_IGN) {
        before.sa_handler(sig);
    }
}

void watchTerminationSignals()
{
    for (;;) {
        char byte;
        const ssize_t n = ::read(wakePipe[0], &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        std::function<void()> handler;
        {
            const std::lock_guard lock(terminationMutex);
            handler = terminationHandler;
        }
        if (handler)
            handler();
    }
}

// Called with terminationMutex held.
void takeTerminationSignals()
{
    if (signalsTaken)
        return;
    // The engine installs its handlers as it starts: ours go over them.
    detail::master();
    if (::pipe2(wakePipe, O_CLOEXEC) != 0) {
        qWarning("O tratamento do pedido de término não foi registrado: %s", std::strerror(errno));
        return;
    }
    std::thread(watchTerminationSignals).detach();
    struct sigaction ours {};
    ours.sa_sigaction = onTerminationSignal;
    ours.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&ours.sa_mask);
    ::sigaction(SIGTERM, &ours, &previousTerm);
    ::sigaction(SIGINT, &ours, &previousInt);
    signalsTaken = true;
}

} // namespace

void setTerminationRequestHandler(std::function<void()> handler)
{
    const std::lock_guard lock(terminationMutex);
    terminationHandler = std::move(handler);
    terminationHandlerSet = bool(terminationHandler);
    if (terminationHandlerSet)
        takeTerminationSignals();
}

namespace detail {

Firebird::IMaster *master()
{
    static Firebird::IMaster *m = [] {
        prepareEnvironment();
        Firebird::IMaster *master = Firebird::fb_get_master_interface();
        ISC_STATUS_ARRAY status{};
        if (fb_shutdown_callback(status, confirmShutdown, fb_shut_confirmation, nullptr) != 0)
            qWarning("O tratamento do pedido de término não foi registrado.");
        return master;
    }();
    return m;
}

Firebird::IUtil *util() { return master()->getUtilInterface(); }

Status::Status() : m_status(master()->getStatus()), m_wrapper(m_status) {}

Status::~Status() { m_status->dispose(); }

bool Status::failed() const { return (m_wrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }

void Status::check()
{
    if (failed()) {
        FbError e = makeError(&m_wrapper);
        m_wrapper.init();
        throw e;
    }
    m_wrapper.init();
}

FbError makeError(Firebird::IStatus *status)
{
    std::vector<std::intptr_t> codes;
    const ISC_STATUS *v = status->getErrors();
    for (const ISC_STATUS *p = v; *p != isc_arg_end;) {
        const ISC_STATUS tag = *p++;
        const ISC_STATUS arg = *p++;
        if (tag == isc_arg_gds)
            codes.push_back(arg);
        else if (tag == isc_arg_cstring)
            ++p; // length, then pointer
    }
    char buffer[2048];
    util()->formatStatus(buffer, sizeof buffer, status);
    const int sqlCode = isc_sqlcode(v);
    return FbError(std::move(codes), sqlCode, QString::fromUtf8(buffer).trimmed());
}

QByteArray toUtf8Checked(const QString &s)
{
    return s.toUtf8();
}

} // namespace detail

bool ConnectionParams::isRemote() const { return !DatabasePath::parse(serverName).server.isEmpty(); }

DatabasePath DatabasePath::parse(const QString &path)
{
    DatabasePath r;
    const int colon = path.indexOf(u':');
    // "C:\..." or "C:/..." is a drive letter, not a host; a path without a colon is a file.
    if (colon <= 0 || (colon == 1 && path.at(0).isLetter())) {
        r.file = path;
        return r;
    }
    r.server = path.left(colon);
    r.file = path.mid(colon + 1);
    return r;
}

} // namespace vireo::db

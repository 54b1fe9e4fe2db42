#include "Internal.h"

#include "vireo/db/Database.h"
#include "vireo/db/LockDirectory.h"
#include "vireo/db/TerminationRequest.h"

#include <QDir>
#include <QFileInfo>

#include <ibase.h>

#include <cstdlib>
#include <mutex>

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

} // namespace

void setTerminationRequestHandler(std::function<void()> handler)
{
    const std::lock_guard lock(terminationMutex);
    terminationHandler = std::move(handler);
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

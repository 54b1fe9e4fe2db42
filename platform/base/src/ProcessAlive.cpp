#include "vireo/ProcessAlive.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

namespace vireo {

bool processAlive(qint64 pid)
{
#ifdef Q_OS_UNIX
    // EPERM: it runs, under another user.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
#else
    Q_UNUSED(pid);
    return true;
#endif
}

} // namespace vireo

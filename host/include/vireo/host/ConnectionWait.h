#pragma once

#include <QString>

namespace vireo::host {

// While the program attaches to its database, which for a local file may wait on the
// engine's lock directory until the engine's time-out, the user sees why the window does
// not answer: the hourglass and a line in the status window, on the screen before the wait.
class ConnectionWait
{
public:
    ConnectionWait();
    ~ConnectionWait();
    ConnectionWait(const ConnectionWait &) = delete;
    ConnectionWait &operator=(const ConnectionWait &) = delete;

    static QString text();
};

} // namespace vireo::host

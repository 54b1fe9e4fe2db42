#pragma once

#include <exception>

namespace vireo::db {

// The silent abort: an event handler or an operation throws it to refuse what is being done
// without a message. Whoever runs the operation on the user's behalf (an action, a button,
// the event loop's guard) catches it and shows nothing.
class Abort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// Throws the silent abort (the Delphi-style "Abort" of the desktop framework).
[[noreturn]] inline void abortSilently() { throw Abort(); }

} // namespace vireo::db

#pragma once

#include "vireo/Error.h"

namespace vireo::db {

using namespace Qt::StringLiterals;

// The silent abort: an event handler or an operation throws it to refuse what is being done
// without a message. Whoever runs the operation on the user's behalf (an action, a button,
// the event loop's guard) catches it and shows nothing; its text for the user is empty.
class Abort : public vireo::Error
{
public:
    Abort() : vireo::Error(u"Operation aborted"_s) {}
};

// Throws the silent abort (the Delphi-style "Abort" of the desktop framework).
[[noreturn]] inline void abortSilently() { throw Abort(); }

} // namespace vireo::db

#pragma once

#include "vireo/Error.h"

namespace vireo::db {

// A data packet that cannot be read (malformed, out of range, a form we refuse) or written.
// The message is the user's text.
class DataPacketError : public vireo::Error
{
public:
    using vireo::Error::Error;
};

} // namespace vireo::db

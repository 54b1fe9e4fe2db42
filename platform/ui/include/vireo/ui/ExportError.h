#pragma once

#include "vireo/Error.h"

namespace vireo::ui {

// A grid could not be written to a file (the message says which and why, in the user's words).
class ExportError : public vireo::Error
{
public:
    using vireo::Error::Error;
};

} // namespace vireo::ui

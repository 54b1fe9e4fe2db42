#pragma once

#include "vireo/Error.h"

namespace vireo::exportacao {

// The export file could not be written (disk full, file closed, a device error).
class ErroGravacao : public vireo::Error
{
public:
    using vireo::Error::Error;
};

} // namespace vireo::exportacao

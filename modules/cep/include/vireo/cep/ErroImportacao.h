#pragma once

#include "vireo/Error.h"

namespace vireo::cep {

// The postal-table import could not run (a file that cannot be read, nothing to load); the
// tables are left as they were.
class ErroImportacao : public vireo::Error
{
public:
    using vireo::Error::Error;
};

} // namespace vireo::cep

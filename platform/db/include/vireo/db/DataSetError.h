#pragma once

#include "vireo/Error.h"

namespace vireo::db {

// A data set refuses what was asked of it for a reason the user can act on: a required field
// left empty, a typed text that is not a value of the field, an edit outside edit mode. The
// message is the user's text.
class DataSetError : public vireo::Error
{
public:
    using vireo::Error::Error;
};

} // namespace vireo::db

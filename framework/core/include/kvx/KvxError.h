#pragma once

#include "vireo/Error.h"

namespace kvx {

using namespace Qt::StringLiterals;

// An error of the framework or of a module, with a text for the user.
class EKvxError : public vireo::Error
{
public:
    using vireo::Error::Error;
};

// An index outside a list (a view index outside the module's slots).
class EListError : public EKvxError
{
public:
    explicit EListError(int index) : EKvxError(u"List index out of bounds (%1)"_s.arg(index)) {}
};

} // namespace kvx

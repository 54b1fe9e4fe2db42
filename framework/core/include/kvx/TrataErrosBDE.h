#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

namespace kvx {

// The translation of a data-layer error (vireo::db::FbError is the engine error; anything else is not).
QString TrataErrosBDE(const std::exception &error, const QString &extra = QString());

// The desktop-engine error code (category in the high byte) that stands for a Firebird status
// vector, 0 when none does. Firebird's first code is often a generic one ("Dynamic SQL Error"),
// so the whole vector is looked at and the most specific known code wins.
int BdeErrorCode(const std::vector<std::intptr_t> &gdsCodes);

// The Portuguese text of a desktop-engine code, or nothing when the code has none. Three texts
// take a file name or directory found in the engine's message.
std::optional<QString> BdeErrorText(int code, const QString &engineMessage);

} // namespace kvx

#pragma once

#include <QString>

#include <exception>

namespace kvx {

// The user's text for an error that reached a command of the user: an engine error translated
// (TrataErrosBDE, the context as its extra text), the message of the program's own errors and
// what() of any other exception, the context on a line of its own after them. Empty for the
// silent abort: nothing is shown for it.
QString ErrorText(const std::exception &error, const QString &context = {});

} // namespace kvx

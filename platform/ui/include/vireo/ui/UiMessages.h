#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace vireo::ui {

// How the platform's controls speak to the user: a refused value, a failed write, a
// confirmation before deleting rows. The framework installs its own message windows; until
// then plain message boxes are used. Tests install handlers that answer instead of a person.
class UiMessages
{
public:
    using ErrorHandler = std::function<void(const QString &text)>;
    using ConfirmHandler = std::function<bool(const QString &text)>;
    // Takes the failures of guard() before they become text (the framework translates the
    // database engine's codes); without one, guard() shows the error's own message.
    using ExceptionHandler = std::function<void(const std::exception &error)>;

    static void setErrorHandler(ErrorHandler handler);
    static void setConfirmHandler(ConfirmHandler handler);
    static void setExceptionHandler(ExceptionHandler handler);

    static void error(const QString &text);
    // True when the user answered yes.
    static bool confirm(const QString &text);

    // Runs an operation on the user's behalf: a silent abort ends it quietly, any other error
    // is shown. True when it ran to the end.
    static bool guard(const std::function<void()> &operation);
};

} // namespace vireo::ui

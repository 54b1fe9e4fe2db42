#pragma once

#include <QString>

#include <functional>

namespace qor {

// How the components report their numbered errors: to the component's error event when one
// is set, else to the process-wide handler with the title "Erro". A program with windows
// installs the always-on-top message box as that handler (qor::installWidgetHandlers); without
// one the text goes to stderr.
using ErrorEvent = std::function<void(int code, const QString &text)>;

class ErrorReporter
{
public:
    void setOnError(ErrorEvent handler) { m_onError = std::move(handler); }
    const ErrorEvent &onError() const { return m_onError; }
    bool hasOnError() const { return bool(m_onError); }

    void report(int code, const QString &text) const;

    // Sets the process-wide handler (the message box of a program with windows, a test's
    // recorder) and returns the one it replaces; an empty function sends the texts to stderr.
    using BoxHook = std::function<void(const QString &title, const QString &text)>;
    static BoxHook setMessageBoxHook(BoxHook hook);

private:
    ErrorEvent m_onError;
};

} // namespace qor

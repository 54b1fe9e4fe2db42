#pragma once

#include <QString>

#include <functional>

namespace qor {

// How QorLib's components report their numbered errors: to the component's error event when
// one is set, else in an always-on-top message box titled "Erro".
using ErrorEvent = std::function<void(int code, const QString &text)>;

class ErrorReporter
{
public:
    void setOnError(ErrorEvent handler) { m_onError = std::move(handler); }
    const ErrorEvent &onError() const { return m_onError; }
    bool hasOnError() const { return bool(m_onError); }

    void report(int code, const QString &text) const;

    // Replaces the message box for the whole process (tests; a program without a screen).
    // Pass an empty function to restore the box.
    using BoxHook = std::function<void(const QString &title, const QString &text)>;
    static void setMessageBoxHook(BoxHook hook);

private:
    ErrorEvent m_onError;
};

} // namespace qor

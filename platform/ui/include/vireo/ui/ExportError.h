#pragma once

#include <QString>

#include <stdexcept>

namespace vireo::ui {

// A grid could not be written to a file (the message says which and why, in the user's words).
class ExportError : public std::runtime_error
{
public:
    explicit ExportError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace vireo::ui

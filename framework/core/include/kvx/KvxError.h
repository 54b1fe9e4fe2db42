#pragma once

#include <QString>

#include <stdexcept>

namespace kvx {

// An error of the framework or of a module, with a text for the user.
class EKvxError : public std::runtime_error
{
public:
    explicit EKvxError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// An index outside a list (a view index outside the module's slots).
class EListError : public EKvxError
{
public:
    explicit EListError(int index) : EKvxError(QStringLiteral("List index out of bounds (%1)").arg(index)) {}
};

} // namespace kvx

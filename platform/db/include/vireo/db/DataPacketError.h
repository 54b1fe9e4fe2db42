#pragma once

#include <QString>

#include <stdexcept>

namespace vireo::db {

// A data packet that cannot be read (malformed, out of range, a form we refuse) or written.
// The message is the user's text.
class DataPacketError : public std::runtime_error
{
public:
    explicit DataPacketError(const QString &message);
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace vireo::db

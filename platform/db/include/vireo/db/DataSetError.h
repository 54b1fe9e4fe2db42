#pragma once

#include <QString>

#include <stdexcept>

namespace vireo::db {

// A data set refuses what was asked of it for a reason the user can act on: a required field
// left empty, a typed text that is not a value of the field, an edit outside edit mode. The
// message is the user's text.
class DataSetError : public std::runtime_error
{
public:
    explicit DataSetError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace vireo::db

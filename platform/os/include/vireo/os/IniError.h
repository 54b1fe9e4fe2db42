#pragma once

#include <QString>

#include <stdexcept>

namespace vireo::os {

// A settings file that cannot be read or written, or a section, key or value that an INI
// file cannot hold. The message is meant for the user.
class IniError : public std::runtime_error
{
public:
    IniError(const QString &fileName, const QString &message);

    const QString &fileName() const { return m_fileName; }
    const QString &message() const { return m_message; }

private:
    QString m_fileName;
    QString m_message;
};

} // namespace vireo::os

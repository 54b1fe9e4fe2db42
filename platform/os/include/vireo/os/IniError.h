#pragma once

#include "vireo/Error.h"

#include <QString>

namespace vireo::os {

// A settings file that cannot be read or written, or a section, key or value that an INI
// file cannot hold. The message is meant for the user.
class IniError : public vireo::Error
{
public:
    IniError(const QString &fileName, const QString &message);

    const QString &fileName() const { return m_fileName; }

private:
    QString m_fileName;
};

} // namespace vireo::os

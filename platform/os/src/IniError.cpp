#include "vireo/os/IniError.h"

namespace vireo::os {

IniError::IniError(const QString &fileName, const QString &message)
    : std::runtime_error(message.toStdString()), m_fileName(fileName), m_message(message)
{
}

} // namespace vireo::os

/*
 * Hands the message to vireo::Error and keeps the file name beside it.
 */
#include "vireo/os/IniError.h"

namespace vireo::os {

IniError::IniError(const QString &fileName, const QString &message)
    : vireo::Error(message), m_fileName(fileName)
{
}

} // namespace vireo::os

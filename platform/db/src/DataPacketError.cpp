#include "vireo/db/DataPacketError.h"

namespace vireo::db {

DataPacketError::DataPacketError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

} // namespace vireo::db

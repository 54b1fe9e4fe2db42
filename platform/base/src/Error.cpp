/*
 * Stores an error's message both as QString and as UTF-8 what(), which messageOf decodes for other
 * exceptions.
 */
#include "vireo/Error.h"

namespace vireo {

Error::Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

Error::~Error() = default;

QString messageOf(const std::exception &error)
{
    if (const auto *e = dynamic_cast<const Error *>(&error))
        return e->message();
    return QString::fromUtf8(error.what());
}

} // namespace vireo

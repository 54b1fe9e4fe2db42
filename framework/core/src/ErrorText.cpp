/*
 * Turns an exception into text for the user: a silent abort gives an empty string, an engine error
 * is translated, and other errors keep their own message.
 */
#include "kvx/ErrorText.h"

#include "kvx/TrataErrosBDE.h"

#include "vireo/Error.h"
#include "vireo/db/Abort.h"
#include "vireo/db/FbError.h"

namespace kvx {

QString ErrorText(const std::exception &error, const QString &context)
{
    if (dynamic_cast<const vireo::db::Abort *>(&error))
        return {};
    if (dynamic_cast<const vireo::db::FbError *>(&error))
        return TrataErrosBDE(error, context);
    QString text = vireo::messageOf(error);
    // The context goes on a line of its own; an empty one adds no trailing break.
    if (!context.isEmpty())
        text += u'\r' + context;
    return text;
}

} // namespace kvx

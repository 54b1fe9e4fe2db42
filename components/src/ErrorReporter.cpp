/*
 * Passes an error to the object's own m_onError if set, otherwise to the message box hook shared
 * by all reporters, and failing both to qWarning.
 */
#include "qor/ErrorReporter.h"

#include <QtGlobal>

#include <utility>

using namespace Qt::StringLiterals;

namespace qor {

static ErrorReporter::BoxHook &boxHook()
{
    static ErrorReporter::BoxHook hook;
    return hook;
}

ErrorReporter::BoxHook ErrorReporter::setMessageBoxHook(BoxHook hook)
{
    // Returning the previous hook lets a caller restore it later.
    return std::exchange(boxHook(), std::move(hook));
}

void ErrorReporter::report(int code, const QString &text) const
{
    if (m_onError) {
        m_onError(code, text);
        return;
    }
    if (boxHook()) {
        boxHook()(u"Erro"_s, text);
        return;
    }
    qWarning("%s", qPrintable(text));
}

} // namespace qor

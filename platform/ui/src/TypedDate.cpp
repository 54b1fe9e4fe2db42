#include "vireo/ui/TypedDate.h"

#include "vireo/db/FormatSettings.h"

#include <algorithm>

namespace vireo::ui {

QString expandTypedDate(const QString &typed)
{
    // Day and month, and the year when there are six or eight digits.
    const QString t = typed.trimmed();
    const qsizetype n = t.size();
    const bool digits = !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
    if (!digits || (n != 4 && n != 6 && n != 8))
        return typed;
    const QChar sep = db::FormatSettings::current().dateSeparator;
    QString expanded = t.left(2) + sep + t.mid(2, 2);
    if (n > 4)
        expanded += sep + t.mid(4);
    return expanded;
}

} // namespace vireo::ui

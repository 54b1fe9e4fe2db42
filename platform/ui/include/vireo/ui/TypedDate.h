#pragma once

#include <QString>

namespace vireo::ui {

// A date typed as digits alone (22122026, 030425, 0705) with the separators put in, as the
// clerk types one without them; any other text as it came.
QString expandTypedDate(const QString &typed);

} // namespace vireo::ui

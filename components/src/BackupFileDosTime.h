#pragma once

#include <QDateTime>

namespace qor::detail {

// File times as the archive stores them: DOS date-time in local time, two-second steps,
// years 1980 to 2107 (times outside are clamped to that range).
qint32 toDosDateTime(const QDateTime &time);
// An invalid QDateTime when the value names no real date and time.
QDateTime fromDosDateTime(qint32 value);

} // namespace qor::detail

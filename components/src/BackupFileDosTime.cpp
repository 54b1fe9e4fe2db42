/*
 * Converts between QDateTime and a packed 32-bit local time. From the top bit down the fields are
 * year since 1980 (7 bits), month (4), day (5), hour (5), minute (6) and half seconds (5).
 */
#include "BackupFileDosTime.h"

#include <QTimeZone>

namespace qor::detail {

qint32 toDosDateTime(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    if (!d.isValid() || d.year() < 1980)
        return qint32((1u << 21) | (1u << 16)); // 01/01/1980 00:00:00
    if (d.year() > 2107)
        return qint32(quint32(127) << 25 | 12u << 21 | 31u << 16 | 23u << 11 | 59u << 5 | 29u);
    // Halving drops odd seconds: 10:30:45 stores 22 and reads back as 10:30:44. Unsigned
    // arithmetic is needed because years from 2044 on reach the sign bit.
    const quint32 v = quint32(d.year() - 1980) << 25 | quint32(d.month()) << 21 | quint32(d.day()) << 16
                      | quint32(t.hour()) << 11 | quint32(t.minute()) << 5 | quint32(t.second() / 2);
    return qint32(v);
}

QDateTime fromDosDateTime(qint32 value)
{
    const auto v = quint32(value);
    const QDate d(int(1980 + (v >> 25)), int((v >> 21) & 15), int((v >> 16) & 31));
    const QTime t(int((v >> 11) & 31), int((v >> 5) & 63), int((v & 31) * 2));
    // The bit fields can hold impossible values, such as month 0 or 30 half seconds.
    if (!d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t);
}

} // namespace qor::detail

/*
 * Combines a date and time, falling back to UTC when local time skips that reading.
 */
#include "vireo/db/WallClock.h"

namespace vireo::db {

QDateTime wallClock(const QDate &date, const QTime &time)
{
    QDateTime local(date, time);
    if (local.isValid() || !date.isValid() || !time.isValid())
        return local;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace vireo::db

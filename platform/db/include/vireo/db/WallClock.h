#pragma once

#include <QDateTime>

namespace vireo::db {

// A register's date and time as the clock on the wall showed it: a local QDateTime, except
// where the local zone skips that moment (a summer-time start at midnight makes every date of
// that day at 00:00 such a moment). There the same date and time are kept under UTC, so the
// value stays valid and shows, compares by day and is written back exactly as stored.
QDateTime wallClock(const QDate &date, const QTime &time);

} // namespace vireo::db

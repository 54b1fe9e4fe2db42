/*
 * Converts a parameter's value to text or to a date and time, using the current FormatSettings
 * where the value's type needs it.
 */
#include "vireo/db/Param.h"

#include "vireo/db/FormatSettings.h"

namespace vireo::db {

QString Param::asString() const
{
    if (isNull())
        return QString();
    const FormatSettings &fs = FormatSettings::current();
    switch (m_value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return fs.formatFloat(m_value.toDouble());
    case QMetaType::QDateTime: return fs.formatDateTime(m_value.toDateTime());
    // A date has no time, so it is formatted from the start of its day with the short date pattern
    // alone.
    case QMetaType::QDate: return fs.formatDateTime(m_value.toDate().startOfDay(), fs.shortDateFormat);
    default: return m_value.toString();
    }
}

QDateTime Param::asDateTime() const
{
    if (m_value.typeId() == QMetaType::QDate)
        return m_value.toDate().startOfDay();
    // Text that does not parse gives an invalid QDateTime instead of an error.
    if (m_value.typeId() == QMetaType::QString)
        return FormatSettings::current().parseDateTime(m_value.toString()).value_or(QDateTime());
    return m_value.toDateTime();
}

} // namespace vireo::db

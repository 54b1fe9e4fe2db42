#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>

#include <optional>

namespace vireo::db {

using namespace Qt::StringLiterals;

// The program's own number and date settings. Field texts are written and read with them,
// never with a global locale that parts of the program could change behind each other's back.
// Formats use the desktop platform's pictures: numbers "#,##0.00" (',' groups thousands,
// '.' marks the decimals, both shown with the separators below), dates "dd/mm/yyyy hh:nn:ss"
// ('/' and ':' shown with the separators below).
struct FormatSettings
{
    QChar decimalSeparator = u',';
    QChar thousandSeparator = u'.';
    QChar dateSeparator = u'/';
    QChar timeSeparator = u':';
    QString shortDateFormat = u"dd/mm/yyyy"_s;
    QString longTimeFormat = u"hh:nn:ss"_s;
    // Two-digit years fall within this many years around the current one.
    int twoDigitYearCenturyWindow = 50;

    // The settings the program uses; data sets take them unless given their own.
    static const FormatSettings &current();
    static void setCurrent(const FormatSettings &settings);

    // A number with a picture; an empty picture gives the shortest text (15 significant digits).
    QString formatFloat(double value, const QString &format = QString()) const;
    // A date and time with a picture; an empty picture gives the short date, followed by the
    // time when it is not midnight.
    QString formatDateTime(const QDateTime &value, const QString &format = QString()) const;

    // Reading typed text back. Blanks around the text are ignored; anything else that does not
    // fit gives nullopt.
    std::optional<double> parseFloat(const QString &text) const;
    std::optional<qint64> parseInteger(const QString &text) const;
    // A date in the order of shortDateFormat ("1/2/24" and "01/02/2024" alike; a missing year
    // is the current one), optionally followed by a time "hh:nn[:ss]".
    std::optional<QDateTime> parseDateTime(const QString &text) const;
    std::optional<QTime> parseTime(const QString &text) const;
};

} // namespace vireo::db

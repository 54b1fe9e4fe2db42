/*
 * Writes and reads numbers, dates and times by the pictures, separators and default formats of a
 * FormatSettings. A number picture is split into sections, and the one that fits the value is
 * parsed into a NumberPicture that drives the output; a date picture is walked one run of equal
 * letters at a time. The parse functions accept the whole text or return an empty optional, and
 * leave it to the caller to raise an error. One program-wide instance is reached through current()
 * and setCurrent().
 */
#include "vireo/db/FormatSettings.h"
#include "vireo/db/WallClock.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace vireo::db {

namespace {

std::mutex settingsMutex;

FormatSettings &programSettings()
{
    // Built on first use, so code that runs during static initialization of another source file
    // can already ask for it.
    static FormatSettings s;
    return s;
}

// Indexed by month - 1. The names are fixed in Portuguese and do not follow the system's locale.
const char16_t *const kLongMonths[] = {u"janeiro", u"fevereiro", u"março",    u"abril",   u"maio",     u"junho",
                                       u"julho",   u"agosto",    u"setembro", u"outubro", u"novembro", u"dezembro"};
const char16_t *const kShortMonths[] = {u"jan", u"fev", u"mar", u"abr", u"mai", u"jun",
                                        u"jul", u"ago", u"set", u"out", u"nov", u"dez"};
// Sunday first, as QDate::dayOfWeek() % 7 gives.
const char16_t *const kLongDays[] = {u"domingo",       u"segunda-feira", u"terça-feira", u"quarta-feira",
                                     u"quinta-feira",  u"sexta-feira",   u"sábado"};
const char16_t *const kShortDays[] = {u"dom", u"seg", u"ter", u"qua", u"qui", u"sex", u"sáb"};

// Splits a number picture into its sections (positive;negative;zero), quotes respected.
QStringList sections(const QString &format)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (const QChar c : format) {
        // Inside quotes ";" is plain text. The quotes themselves are kept, because parsePicture()
        // has to recognize the literal again: 0;"a;b" gives the two sections 0 and "a;b".
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last section is added even when empty, so the list has at least one entry.
    out << cur;
    return out;
}

// What one section of a number picture asks for. For example, #,##0.0# gives intZeros 1, decimals
// 2, decimalZeros 1 and thousands true.
struct NumberPicture
{
    QString prefix;
    QString suffix;
    int intZeros = 0;      // '0' before the decimal point: minimum integer digits
    int decimals = 0;      // placeholders after the point: maximum decimals
    int decimalZeros = 0;  // decimals always written
    bool thousands = false;
    // False for a section of literal text alone, which formatFloat() then writes in place of the
    // number.
    bool hasDigits = false;
};

NumberPicture parsePicture(const QString &section)
{
    NumberPicture p;
    bool afterPoint = false;
    // Set by the first unquoted literal after the digits. From then on placeholder characters are
    // literal too, so in "0 a.b" the point belongs to the suffix " a.b".
    bool pastDigits = false;
    int decimalPos = 0;
    QString *literal = &p.prefix;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == u'"' || c == u'\'') {
            const qsizetype end = section.indexOf(c, i + 1);
            // A quote that is never closed takes the rest of the section.
            const qsizetype stop = end < 0 ? section.size() : end;
            *literal += section.mid(i + 1, stop - i - 1);
            i = stop;
            continue;
        }
        const bool placeholder = c == u'0' || c == u'#' || c == u'.' || c == u',';
        if (placeholder && !pastDigits) {
            p.hasDigits = p.hasDigits || c == u'0' || c == u'#';
            if (c == u'.') {
                afterPoint = true;
            } else if (c == u',') {
                // A comma anywhere before the point turns grouping on, whatever its position;
                // after the point it is ignored.
                if (!afterPoint)
                    p.thousands = true;
            } else if (afterPoint) {
                ++decimalPos;
                p.decimals = decimalPos;
                // Holds the position of the last '0', not their count: "0.#0" always writes two
                // decimals.
                if (c == u'0')
                    p.decimalZeros = decimalPos;
            } else if (c == u'0') {
                ++p.intZeros;
            }
            continue;
        }
        if (p.hasDigits || afterPoint) {
            pastDigits = true;
            literal = &p.suffix;
        }
        *literal += c;
    }
    return p;
}

QString groupThousands(const QString &digits, QChar sep)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A separator goes where the digits still to come are a multiple of three: "1234567" gets
        // one before the 2 and one before the 5. The input must be bare digits, since a sign would
        // be counted as one.
        if (i > 0 && (n - i) % 3 == 0)
            out += sep;
        out += digits.at(i);
    }
    return out;
}

double roundHalfAway(double v, int decimals)
{
    const double f = std::pow(10.0, decimals);
    // A tiny nudge keeps values such as 2.345 (stored as 2.34499...) rounding up as written.
    const double scaled = std::fabs(v) * f;
    // For 2.345 at two decimals scaled is just under 234.5; the nudge lifts the sum over 235, so
    // floor() gives 235 and the result is 2.35. The work is done on the absolute value and the
    // sign put back after, so negative halves move away from zero too.
    const double r = std::floor(scaled + 0.5 + 1e-9 * std::max(1.0, scaled));
    return std::copysign(r / f, v);
}

QString pad2(int v) { return QString::number(v).rightJustified(2, u'0'); }

bool allDigits(const QString &s)
{
    // Empty text is refused, which is how the date and time parsers reject a missing part such as
    // the middle of "1//2024". Only ASCII digits pass, not those of other scripts.
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

const FormatSettings &FormatSettings::current()
{
    std::lock_guard lock(settingsMutex);
    return programSettings();
}

void FormatSettings::setCurrent(const FormatSettings &settings)
{
    std::lock_guard lock(settingsMutex);
    programSettings() = settings;
}

QString FormatSettings::formatFloat(double value, const QString &format) const
{
    if (format.isEmpty()) {
        // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 is written as
        // 0.3. The exponent loses its plus sign, so 1e+20 becomes 1E20.
        QString s = QString::number(value, 'g', 15);
        s.replace(u'e', u'E');
        s.replace(u"E+"_s, u"E"_s);
        s.replace(u'.', decimalSeparator);
        return s;
    }
    const QStringList secs = sections(format);
    QString section = secs.value(0);
    bool writeSign = value < 0;
    // A negative section brings its own marks, so no minus is added: -5 with "0;(0)" gives "(5)".
    // If that section is missing or empty, the first one is used with a minus.
    if (value < 0 && secs.size() > 1 && !secs.at(1).isEmpty()) {
        section = secs.at(1);
        writeSign = false;
    }
    const NumberPicture first = parsePicture(section);
    // Zero is judged after rounding to the decimals of the section chosen so far: 0.004 with
    // "0.00;-0.00;zero" counts as zero and gives "zero".
    const double rounded = roundHalfAway(std::fabs(value), first.decimals);
    if (rounded == 0 && secs.size() > 2 && !secs.at(2).isEmpty()) {
        section = secs.at(2);
        writeSign = false;
    }
    // Parsed again because the zero section may have replaced the one read above.
    const NumberPicture p = parsePicture(section);
    if (!p.hasDigits)
        return p.prefix + p.suffix;
    const double r = roundHalfAway(std::fabs(value), p.decimals);
    QString fixed = QString::number(r, 'f', p.decimals);
    QString intPart = fixed;
    QString fracPart;
    const qsizetype dot = fixed.indexOf(u'.');
    if (dot >= 0) {
        intPart = fixed.left(dot);
        fracPart = fixed.mid(dot + 1);
    }
    // Only decimals asked for by '#' are dropped: 1.5 with "0.0#" is first "1.50" and ends as 1.5,
    // while "0.00" keeps both digits.
    while (fracPart.size() > p.decimalZeros && fracPart.endsWith(u'0'))
        fracPart.chop(1);
    // Without a '0' before the point a lone zero is not written: 0.5 with "#.00" gives just the
    // separator and 50.
    if (intPart == u"0"_s && p.intZeros == 0)
        intPart.clear();
    if (intPart.size() < p.intZeros)
        intPart = intPart.rightJustified(p.intZeros, u'0');
    // Grouping comes after the padding, so the added zeros are grouped as well: 7 with "0,000"
    // becomes 0007 and then 0.007 where the thousand separator is a point.
    if (p.thousands)
        intPart = groupThousands(intPart, thousandSeparator);
    QString out = intPart;
    if (!fracPart.isEmpty())
        out += decimalSeparator + fracPart;
    // A picture made only of '#' would leave nothing of a zero; one digit is written instead.
    if (out.isEmpty())
        out = u"0"_s;
    // A value that rounds to zero gets no minus, so -0.001 with "0.00" reads as zero. The sign
    // stands before the prefix: -5 with "R$ 0" gives "-R$ 5".
    const bool sign = writeSign && r != 0;
    return (sign ? u"-"_s : QString()) + p.prefix + out + p.suffix;
}

QString FormatSettings::formatDateTime(const QDateTime &value, const QString &format) const
{
    if (!value.isValid())
        return QString();
    // The default form, also used for the letter c: the short date, and the long time unless it is
    // exactly midnight.
    if (format.isEmpty()) {
        QString s = formatDateTime(value, shortDateFormat);
        if (value.time() != QTime(0, 0))
            s += u' ' + formatDateTime(value, longTimeFormat);
        return s;
    }
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    // Tells minutes from months for the letter m: after an hour, "hh:mm" means minutes, while
    // "dd/mm" means the month. The letters d, m, y, n, s, z and t clear it; separators and literal
    // text do not, or the ":" in "hh:mm" would break the link.
    bool afterHour = false;
    const qsizetype n = format.size();
    // Length of the run of one letter from i, ignoring case; that length chooses between forms
    // such as 5, 05, the short name and the long name.
    auto run = [&](qsizetype i, QChar c) {
        qsizetype j = i;
        while (j < n && format.at(j).toLower() == c)
            ++j;
        return j - i;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = format.at(i);
        const QChar lc = c.toLower();
        if (c == u'"' || c == u'\'') {
            const qsizetype end = format.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (c == u'/') {
            out += dateSeparator;
            ++i;
            continue;
        }
        if (c == u':') {
            out += timeSeparator;
            ++i;
            continue;
        }
        const qsizetype len = run(i, lc);
        if (lc == u'c' && len == 1) {
            out += formatDateTime(value, QString());
        } else if (lc == u'd') {
            const int wd = d.dayOfWeek() % 7;
            if (len == 1)
                out += QString::number(d.day());
            else if (len == 2)
                out += pad2(d.day());
            else if (len == 3)
                out += QString::fromUtf16(kShortDays[wd]);
            else if (len == 4)
                out += QString::fromUtf16(kLongDays[wd]);
            else
                out += formatDateTime(wallClock(d, QTime(0, 0)), shortDateFormat);
            afterHour = false;
        } else if (lc == u'm') {
            // Three or more letters are a month name even right after an hour.
            if (afterHour && len <= 2)
                out += len == 1 ? QString::number(t.minute()) : pad2(t.minute());
            else if (len == 1)
                out += QString::number(d.month());
            else if (len == 2)
                out += pad2(d.month());
            else if (len == 3)
                out += QString::fromUtf16(kShortMonths[d.month() - 1]);
            else
                out += QString::fromUtf16(kLongMonths[d.month() - 1]);
            afterHour = false;
        } else if (lc == u'y') {
            // Up to two letters give the last two digits, so 2024 is "24"; three or more give at
            // least four digits.
            out += len <= 2 ? pad2(d.year() % 100) : QString::number(d.year()).rightJustified(4, u'0');
            afterHour = false;
        } else if (lc == u'h') {
            out += len == 1 ? QString::number(t.hour()) : pad2(t.hour());
            afterHour = true;
        } else if (lc == u'n') {
            out += len == 1 ? QString::number(t.minute()) : pad2(t.minute());
            afterHour = false;
        } else if (lc == u's') {
            out += len == 1 ? QString::number(t.second()) : pad2(t.second());
            afterHour = false;
        } else if (lc == u'z') {
            out += len < 3 ? QString::number(t.msec()) : QString::number(t.msec()).rightJustified(3, u'0');
            afterHour = false;
        } else if (lc == u't') {
            out += formatDateTime(value, len == 1 ? u"hh:nn"_s : longTimeFormat);
            afterHour = false;
        } else {
            // Spaces and any other characters are copied in their original case.
            out += format.mid(i, len);
        }
        i += len;
    }
    return out;
}

std::optional<double> FormatSettings::parseFloat(const QString &text) const
{
    const QString s = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = s.size();
    QString plain;
    if (i < n && (s.at(i) == u'-' || s.at(i) == u'+'))
        plain += s.at(i++);
    // Counts digits on both sides of the separator, so ",5" is accepted and a lone separator is
    // not.
    int digits = 0;
    while (i < n && s.at(i) >= u'0' && s.at(i) <= u'9') {
        plain += s.at(i++);
        ++digits;
    }
    if (i < n && s.at(i) == decimalSeparator) {
        plain += u'.';
        ++i;
        while (i < n && s.at(i) >= u'0' && s.at(i) <= u'9') {
            plain += s.at(i++);
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (s.at(i) == u'e' || s.at(i) == u'E')) {
        plain += u'e';
        ++i;
        if (i < n && (s.at(i) == u'-' || s.at(i) == u'+'))
            plain += s.at(i++);
        int expDigits = 0;
        while (i < n && s.at(i) >= u'0' && s.at(i) <= u'9') {
            plain += s.at(i++);
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    // Anything left over refuses the whole text. Thousand separators are not skipped: with a comma
    // as decimal separator, "1.234,5" stops at the point and fails.
    if (i != n)
        return std::nullopt;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    // A number too large for a double, such as 1e999, is refused instead of becoming infinity.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<qint64> FormatSettings::parseInteger(const QString &text) const
{
    const QString s = text.trimmed();
    const QString body = (s.startsWith(u'-') || s.startsWith(u'+')) ? s.mid(1) : s;
    // One sign and then digits only: "12,0" and a lone "-" are refused.
    if (!allDigits(body))
        return std::nullopt;
    bool ok = false;
    const qint64 v = s.toLongLong(&ok);
    // Digits alone can still exceed 64 bits; such a number is refused.
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<QTime> FormatSettings::parseTime(const QString &text) const
{
    const QStringList parts = text.trimmed().split(timeSeparator);
    // Hours and minutes are required and seconds default to 0, so "9:05" is 09:05:00. QTime checks
    // the ranges below, which refuses "24:00".
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    for (const QString &p : parts)
        if (!allDigits(p) || p.size() > 2)
            return std::nullopt;
    const QTime t(parts.at(0).toInt(), parts.at(1).toInt(), parts.size() > 2 ? parts.at(2).toInt() : 0);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

std::optional<QDateTime> FormatSettings::parseDateTime(const QString &text) const
{
    const QStringList words = text.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty() || words.size() > 2)
        return std::nullopt;
    // A single word with a time separator and no date separator is a time alone, placed on
    // 1899-12-30 as in Field::asDateTime().
    if (words.size() == 1 && words.at(0).contains(timeSeparator) && !words.at(0).contains(dateSeparator)) {
        const auto t = parseTime(words.at(0));
        if (!t)
            return std::nullopt;
        return QDateTime(QDate(1899, 12, 30), *t);
    }
    const QStringList parts = words.at(0).split(dateSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    for (const QString &p : parts)
        if (!allDigits(p) || p.size() > 4)
            return std::nullopt;

    // Order of day, month and year as the short date format writes them.
    const QString f = shortDateFormat.toLower();
    struct Slot
    {
        QChar kind;
        qsizetype pos;
    };
    // With "dd/mm/yyyy" the positions are 0, 3 and 6, so the parts are read as day, month, year;
    // "yyyy-mm-dd" gives 8, 5 and 0 and the reverse order.
    std::vector<Slot> order{{u'd', f.indexOf(u'd')}, {u'm', f.indexOf(u'm')}, {u'y', f.indexOf(u'y')}};
    for (auto &s : order)
        if (s.pos < 0)
            s.pos = 100 + qsizetype(&s - order.data());
    std::sort(order.begin(), order.end(), [](const Slot &a, const Slot &b) { return a.pos < b.pos; });
    if (parts.size() == 2) // no year: the two others in their order
        order.erase(std::remove_if(order.begin(), order.end(), [](const Slot &s) { return s.kind == u'y'; }),
                    order.end());

    const int thisYear = QDate::currentDate().year();
    // The current year stands when the text has only two parts.
    int day = 0, month = 0, year = thisYear;
    bool shortYear = false;
    for (size_t i = 0; i < order.size(); ++i) {
        const int v = parts.at(qsizetype(i)).toInt();
        if (order[i].kind == u'd')
            day = v;
        else if (order[i].kind == u'm')
            month = v;
        else {
            year = v;
            // Decided by the digits typed, not by the value: "24" gets a century, "0024" is the
            // year 24.
            shortYear = parts.at(qsizetype(i)).size() <= 2;
        }
    }
    if (shortYear) {
        // Puts a short year into the hundred years that start at base. In 2025 with a window of
        // 50, base is 1975: "80" becomes 1980 and stays, "30" becomes 1930, lies before base and
        // moves to 2030. A window of 0 keeps the current century, so "80" is 2080.
        const int base = thisYear - twoDigitYearCenturyWindow;
        year += base / 100 * 100;
        if (twoDigitYearCenturyWindow > 0 && year < base)
            year += 100;
    }
    const QDate d(year, month, day);
    // Catches days and months out of range, such as 31/02.
    if (!d.isValid())
        return std::nullopt;
    // A date without a time means midnight.
    QTime t(0, 0);
    if (words.size() == 2) {
        const auto tt = parseTime(words.at(1));
        if (!tt)
            return std::nullopt;
        t = *tt;
    }
    return wallClock(d, t);
}

} // namespace vireo::db

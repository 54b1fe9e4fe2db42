/*
 * Turns a dataset's stored values into text and typed C++ values, and turns text or loosely typed
 * values back into the form each column type stores. Reads ask the owning DataSet through value()
 * and then pass through render() or one of the typed conversions. Text on its way in goes to
 * parseText(), which reads it by the dataset's FormatSettings and leaves rounding, ranges and
 * scale to convert(). The two call each other: convert() sends text for a parsed type to
 * parseText(), which answers with a value that is no longer text.
 */
#include "vireo/db/Field.h"

#include "vireo/db/DataSet.h"
#include "vireo/db/DataSetError.h"
#include "vireo/db/FormatSettings.h"
#include "vireo/db/WallClock.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace vireo::db {

namespace {

// Bool is left out on purpose of the callers: convert() decides for each column type whether a
// Bool is accepted.
bool isNumberType(const Value &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isTextType(const Value &v) { return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QChar; }

// The text of a value; format empty gives the plain text of its type.
QString render(const Field &f, const FormatSettings &fs, const Value &v, const QString &format, bool display)
{
    // Null gives empty text for every type, so no picture is ever applied to it.
    if (db::isNull(v))
        return QString();
    switch (f.dataType()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::LargeInt:
        // Without a picture the number stays a 64-bit integer and keeps every digit; a picture
        // takes it through double, which is exact up to 2^53.
        return format.isEmpty() ? QString::number(v.toLongLong()) : fs.formatFloat(v.toDouble(), format);
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD: {
        bool ok = true;
        // convert() stores a BCD as text with ".", so that form is read back to a number first:
        // "12.5000" without a picture and with a comma separator gives "12,5". Text that is no
        // number is shown as it stands.
        const double d = v.typeId() == QMetaType::QString ? v.toString().toDouble(&ok) : v.toDouble();
        return ok ? fs.formatFloat(d, format) : v.toString();
    }
    case FieldType::Date: {
        const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        return fs.formatDateTime(wallClock(d, QTime(0, 0)), format.isEmpty() ? fs.shortDateFormat : format);
    }
    case FieldType::Time:
        // formatDateTime() needs a date as well; 1899-12-30 is the one asDateTime() and
        // parseDateTime() also give to a bare time.
        return fs.formatDateTime(QDateTime(QDate(1899, 12, 30), v.toTime()),
                                 format.isEmpty() ? fs.longTimeFormat : format);
    case FieldType::DateTime: {
        const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
        // The empty format is passed on as it is: formatDateTime() then writes the short date and
        // adds the time only when it is not midnight.
        return fs.formatDateTime(dt, format);
    }
    case FieldType::Boolean:
        return v.toBool() ? u"True"_s : u"False"_s;
    case FieldType::Blob:
        // Latin-1 gives one character for each byte, so the edit text loses nothing and
        // parseText() can turn it back into the same bytes.
        return display ? u"(BLOB)"_s : QString::fromLatin1(v.toByteArray());
    case FieldType::Bytes:
        return display ? QString::fromLatin1(v.toByteArray().toHex()) : QString::fromLatin1(v.toByteArray());
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
    case FieldType::Unknown:
        break;
    }
    return v.toString();
}

} // namespace

Field::Field(DataSet *dataSet, const QString &name, FieldType type, FieldKind kind, int size)
    : m_dataSet(dataSet), m_name(name), m_type(type), m_kind(kind), m_size(size)
{
}

void Field::focusControl()
{
    // Only sends the event; whoever listens to the dataset moves the focus. A field without a
    // dataset does nothing.
    if (m_dataSet)
        m_dataSet->notify(DataSet::Event::FocusControl, this);
}

int Field::index() const
{
    // The position is searched on each call and compared by address, so it follows any reordering
    // of the list; -1 means that the dataset does not list this field.
    const auto list = m_dataSet->fields();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == this)
            return int(i);
    return -1;
}

int Field::displayWidth() const
{
    // A width set by hand wins. Otherwise text takes the larger of column size and label length,
    // so size 5 under a label of 9 characters gives 9; dates have a fixed width whatever the
    // label, and the rest get at least 10.
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (m_type) {
    case FieldType::String:
    case FieldType::FixedChar: return std::max<int>(m_size, int(displayLabel().size()));
    case FieldType::Date: return 10;
    case FieldType::DateTime: return 18;
    default: return std::max<int>(10, int(displayLabel().size()));
    }
}

bool Field::isText() const
{
    // Memo counts as text here, though convert() does not cut it to the column size as it does the
    // other two.
    return m_type == FieldType::String || m_type == FieldType::FixedChar || m_type == FieldType::Memo;
}

bool Field::isNumeric() const
{
    switch (m_type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return true;
    default:
        return false;
    }
}

bool Field::isDateTime() const
{
    return m_type == FieldType::Date || m_type == FieldType::Time || m_type == FieldType::DateTime;
}

bool Field::canModify() const
{
    // All three must hold: a field of kind Data, not marked read-only, in a dataset that accepts
    // changes.
    return m_kind == FieldKind::Data && !m_readOnly && m_dataSet->canModify();
}

const FormatSettings &Field::formats() const { return m_dataSet->formatSettings(); }

Value Field::value() const { return m_dataSet->fieldValue(*this); }
// The value is handed over as it came; setAsString() has already run its text through parseText()
// by then.
void Field::setValue(const Value &value) { m_dataSet->setFieldValue(*this, value); }
Value Field::oldValue() const { return m_dataSet->oldFieldValue(*this); }

// The empty format makes this independent of the display and edit formats and of onGetText, unlike
// text() and displayText().
QString Field::asString() const { return render(*this, formats(), value(), QString(), false); }
void Field::setAsString(const QString &text) { setValue(parseText(text)); }

// Null gives 0, and so does text that is not a whole number. Other values are rounded half away
// from zero: 2.5 gives 3 and -2.5 gives -3.
int Field::asInteger() const
{
    const Value v = value();
    if (db::isNull(v))
        return 0;
    if (isTextType(v)) {
        const auto n = formats().parseInteger(v.toString());
        return n ? int(*n) : 0;
    }
    return int(std::llround(v.toDouble()));
}

qint64 Field::asLargeInt() const
{
    const Value v = value();
    if (db::isNull(v))
        return 0;
    // Integers return before the rounding below, because a trip through double would change the
    // last digits of values beyond 2^53.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong();
    if (isTextType(v)) {
        const auto n = formats().parseInteger(v.toString());
        return n ? *n : 0;
    }
    return std::llround(v.toDouble());
}

double Field::asFloat() const
{
    const Value v = value();
    if (db::isNull(v))
        return 0;
    if (isTextType(v)) {
        // The form with "." is tried first and the settings' decimal separator only when that
        // fails, so with a comma separator both "1.5" and "1,5" give 1.5. Text that neither
        // reading accepts gives 0.
        bool ok = false;
        const double d = v.toString().toDouble(&ok); // exact decimals arrive with "."
        if (ok)
            return d;
        return formats().parseFloat(v.toString()).value_or(0);
    }
    return v.toDouble();
}

QDateTime Field::asDateTime() const
{
    const Value v = value();
    // Null, unreadable text and types with no date or time in them all give an invalid QDateTime;
    // callers test isValid() rather than catch an error.
    if (db::isNull(v))
        return QDateTime();
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return v.toDate().startOfDay();
    case QMetaType::QTime: return QDateTime(QDate(1899, 12, 30), v.toTime());
    case QMetaType::QString: return formats().parseDateTime(v.toString()).value_or(QDateTime());
    default: return QDateTime();
    }
}

bool Field::asBoolean() const
{
    const Value v = value();
    if (db::isNull(v))
        return false;
    if (isTextType(v)) {
        // Any text outside this list is false without an error, while parseText() refuses text
        // that is in neither its true nor its false list.
        const QString s = v.toString().trimmed().toUpper();
        return s == u"TRUE" || s == u"T" || s == u"S" || s == u"SIM" || s == u"1";
    }
    return v.toBool();
}

QString Field::formatValue(const Value &value, bool display) const
{
    return render(*this, formats(), value, display ? m_displayFormat : m_editFormat, display);
}

QString Field::text() const
{
    // A handler replaces the formatting altogether: the text stays empty if it assigns none. The
    // last argument tells it whether the text is for display (true) or for editing (false).
    if (onGetText) {
        QString t;
        onGetText(*this, t, false);
        return t;
    }
    return formatValue(value(), false);
}

QString Field::displayText() const
{
    if (onGetText) {
        QString t;
        onGetText(*this, t, true);
        return t;
    }
    return formatValue(value(), true);
}

void Field::setText(const QString &text)
{
    // With a handler set nothing is parsed or stored here, so the handler has to store the value
    // itself.
    if (onSetText)
        onSetText(*this, text);
    else
        setAsString(text);
}

bool Field::parsesText() const
{
    // The types whose text must be parsed before it is stored. convert() sends text to parseText()
    // by this list, so a type added here needs its own case there; falling to the default would
    // send the text back to convert() without end.
    return isNumeric() || m_type == FieldType::Date || m_type == FieldType::DateTime || m_type == FieldType::Time
           || m_type == FieldType::Boolean;
}

Value Field::parseText(const QString &text) const
{
    // Text columns keep leading and trailing spaces; only the other types are trimmed below.
    if (isText() || m_type == FieldType::Unknown)
        return convert(text);
    const QString t = text.trimmed();
    // Blank input in a column that is not text means null, not zero or false.
    if (t.isEmpty())
        return Value();
    const FormatSettings &fs = formats();
    const auto bad = [&]() {
        return DataSetError(u"'%1' não é um valor válido para o campo %2."_s.arg(text, displayName()));
    };
    switch (m_type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::LargeInt: {
        const auto n = fs.parseInteger(t);
        if (!n)
            throw bad();
        // parseInteger() only guarantees 64 bits; convert() applies the range of the column, so
        // "70000" parses but is refused for a SmallInt.
        return convert(Value(*n));
    }
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD: {
        const auto d = fs.parseFloat(t);
        if (!d)
            throw bad();
        // For a BCD convert() writes the number back as text with the column's scale: "12,5" at
        // scale 2 is stored as "12.50".
        return convert(Value(*d));
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        const auto dt = fs.parseDateTime(t);
        if (!dt)
            throw bad();
        // For a Date column convert() drops the time that may have been typed after the date.
        return convert(Value(*dt));
    }
    case FieldType::Time: {
        const auto tm = fs.parseTime(t);
        if (!tm)
            throw bad();
        return Value(*tm);
    }
    case FieldType::Boolean: {
        const QString u = t.toUpper();
        if (u == u"TRUE" || u == u"T" || u == u"S" || u == u"SIM" || u == u"1")
            return Value(true);
        if (u == u"FALSE" || u == u"F" || u == u"N" || u == u"NÃO"_s || u == u"NAO" || u == u"0")
            return Value(false);
        throw bad();
    }
    case FieldType::Blob:
    case FieldType::Bytes:
        return Value(text.toLatin1());
    default:
        return convert(text);
    }
}

Value Field::convert(const Value &v) const
{
    if (db::isNull(v))
        return Value();
    if (isTextType(v) && parsesText()) {
        // A decimal written by the data layer itself ("." and every digit) keeps its digits.
        if (m_type == FieldType::BCD) {
            // "12.345" is kept as it stands, even with more decimals than m_scale, and avoids the
            // rounding of a trip through double. "12,5" fails this test and goes on to
            // parseText().
            bool exact = false;
            v.toString().toDouble(&exact);
            if (exact)
                return Value(v.toString().trimmed());
        }
        return parseText(v.toString());
    }
    const auto bad = [&]() {
        return DataSetError(
            u"'%1' não é um valor válido para o campo %2."_s.arg(v.toString(), displayName()));
    };
    const auto outOfRange = [&](qint64 lo, qint64 hi) {
        return DataSetError(u"%1 não está entre %2 e %3 (campo %4)."_s
                                .arg(v.toString(), QString::number(lo), QString::number(hi), displayName()));
    };
    switch (m_type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo: {
        // Numbers and date-times become text by the dataset's settings, so 1.5 is stored as "1,5"
        // where the separator is a comma.
        QString s;
        if (v.typeId() == QMetaType::QDateTime)
            s = formats().formatDateTime(v.toDateTime());
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            s = formats().formatFloat(v.toDouble());
        else if (v.typeId() == QMetaType::QByteArray)
            s = QString::fromUtf8(v.toByteArray());
        else
            s = v.toString();
        // Empty text is stored as null, as the desktop engine did.
        if (s.isEmpty())
            return Value();
        // Text that is too long is cut without an error. A size of 0 means no limit.
        if (m_type != FieldType::Memo && m_size > 0 && s.size() > m_size)
            s.truncate(m_size);
        return Value(s);
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::LargeInt: {
        qint64 n = 0;
        if (v.typeId() == QMetaType::Bool) {
            n = v.toBool() ? 1 : 0;
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            const double d = v.toDouble();
            // 9.2e18 lies just below 2^63 (about 9.22e18), so llround() below cannot overflow; NaN
            // and infinities are refused as well.
            if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
                throw bad();
            n = std::llround(d);
        } else if (isNumberType(v)) {
            n = v.toLongLong();
        } else {
            throw bad();
        }
        // The int range serves Integer; SmallInt and Word narrow it, and LargeInt returns early
        // because n already has its full range. So 70000 passes for Integer and throws for Word.
        qint64 lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
        if (m_type == FieldType::SmallInt) {
            lo = -32768;
            hi = 32767;
        } else if (m_type == FieldType::Word) {
            lo = 0;
            hi = 65535;
        } else if (m_type == FieldType::LargeInt) {
            return Value(n);
        }
        if (n < lo || n > hi)
            throw outOfRange(lo, hi);
        return Value(int(n));
    }
    case FieldType::Float:
    case FieldType::Currency: {
        if (!isNumberType(v) && v.typeId() != QMetaType::Bool)
            throw bad();
        return Value(v.toDouble());
    }
    case FieldType::BCD: {
        if (!isNumberType(v))
            throw bad();
        const double d = v.toDouble();
        // The stored form is text with "." and a fixed number of decimals, 4 when no scale is set:
        // 2.5 becomes "2.5000", or "2.50" at scale 2.
        return Value(QString::number(d, 'f', m_scale > 0 ? m_scale : 4));
    }
    case FieldType::Date:
        switch (v.typeId()) {
        case QMetaType::QDate: return v;
        case QMetaType::QDateTime: return Value(v.toDateTime().date());
        default: throw bad();
        }
    case FieldType::DateTime:
        switch (v.typeId()) {
        case QMetaType::QDateTime: {
            // An invalid QDateTime is not null to a Value, so it has to be refused here or it
            // would be stored.
            if (!v.toDateTime().isValid())
                throw bad();
            return v;
        }
        case QMetaType::QDate: return Value(wallClock(v.toDate(), QTime(0, 0)));
        default: throw bad();
        }
    case FieldType::Time:
        switch (v.typeId()) {
        case QMetaType::QTime: return v;
        case QMetaType::QDateTime: return Value(v.toDateTime().time());
        default: throw bad();
        }
    case FieldType::Boolean:
        if (v.typeId() == QMetaType::Bool)
            return v;
        if (isNumberType(v))
            return Value(v.toLongLong() != 0);
        throw bad();
    case FieldType::Blob:
    case FieldType::Bytes:
        if (v.typeId() == QMetaType::QByteArray)
            return v;
        return Value(v.toString().toUtf8());
    case FieldType::Unknown:
        break;
    }
    // A column of Unknown type takes the value as it came.
    return v;
}

DataSet *Field::lookupDataSet() const { return m_lookupDataSet; }

void Field::setLookup(DataSet *lookupDataSet, const QString &lookupKeyFields, const QString &lookupResultField,
                      const QString &keyFields)
{
    // Only records the settings; the field names are not checked here, so a wrong one goes
    // unnoticed at this point.
    m_lookupDataSet = lookupDataSet;
    m_lookupKeyFields = lookupKeyFields;
    m_lookupResultField = lookupResultField;
    m_keyFields = keyFields;
}

QString fieldTypeName(FieldType type)
{
    // There is no default case, so that a compiler can warn when a new FieldType has no name here;
    // a value outside the enum gives empty text.
    switch (type) {
    case FieldType::Unknown: return u"Unknown"_s;
    case FieldType::String: return u"String"_s;
    case FieldType::FixedChar: return u"FixedChar"_s;
    case FieldType::SmallInt: return u"SmallInt"_s;
    case FieldType::Integer: return u"Integer"_s;
    case FieldType::Word: return u"Word"_s;
    case FieldType::LargeInt: return u"LargeInt"_s;
    case FieldType::Float: return u"Float"_s;
    case FieldType::Currency: return u"Currency"_s;
    case FieldType::BCD: return u"BCD"_s;
    case FieldType::Boolean: return u"Boolean"_s;
    case FieldType::Date: return u"Date"_s;
    case FieldType::Time: return u"Time"_s;
    case FieldType::DateTime: return u"DateTime"_s;
    case FieldType::Memo: return u"Memo"_s;
    case FieldType::Blob: return u"Blob"_s;
    case FieldType::Bytes: return u"Bytes"_s;
    }
    return QString();
}

} // namespace vireo::db

/*
 * Works out the order in which rows are shown and the tree of groups over that order, without
 * moving the data. arrange() turns each key column into comparable keys, sorts row numbers by the
 * group columns and then the sort columns, and cuts the sorted list into nested runs of equal
 * values. Groups refer to positions in that list, not to source rows, so they fit just the order
 * made in the same call.
 */
#include "vireo/ui/RowArrangement.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QDateTime>

#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>

namespace vireo::ui {

namespace {

// The order here ranks values of different kinds: ascending, nulls come first, then numbers, dates
// and times, text and the rest. Descending turns that round.
enum Kind : quint8 { Null, Number, DateTime, Text, Other };

Kind kindOf(const db::Value &v)
{
    if (db::isNull(v))
        return Null;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Number;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return DateTime;
    case QMetaType::QString:
        return Text;
    default:
        return Other;
    }
}

// Puts dates and date-times on one scale of milliseconds, so a date equals a date-time at midnight
// of that day. A bare time counts from zero: 10:00 gives 36000000.
double dateNumber(const db::Value &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate: return double(v.toDate().toJulianDay()) * 86400000.0;
    case QMetaType::QTime: return double(v.toTime().msecsSinceStartOfDay());
    default: {
        const QDateTime dt = v.toDateTime();
        return double(dt.date().toJulianDay()) * 86400000.0 + double(dt.time().msecsSinceStartOfDay());
    }
    }
}

QCollator &collator()
{
    // The user's collation; the register's own (Brazilian Portuguese) where none is set.
    static QCollator c = [] {
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
        QCollator col(locale);
        col.setCaseSensitivity(Qt::CaseInsensitive);
        // Digits compare as characters, so "10" comes before "2".
        col.setNumericMode(false);
        return col;
    }();
    return c;
}

// One column's values made comparable once, so sorting does no conversions.
class ColumnKeys
{
public:
    ColumnKeys(int rowCount, int column, const RowArrangement::ValueOf &valueOf)
    {
        m_kind.resize(size_t(rowCount));
        m_number.resize(size_t(rowCount));
        m_text.resize(size_t(rowCount));
        QCollator &col = collator();
        for (int r = 0; r < rowCount; ++r) {
            const db::Value v = valueOf(r, column);
            const Kind k = kindOf(v);
            m_kind[size_t(r)] = k;
            switch (k) {
            case Number: m_number[size_t(r)] = v.toDouble(); break;
            case DateTime: m_number[size_t(r)] = dateNumber(v); break;
            case Text: m_text[size_t(r)].emplace(col.sortKey(v.toString())); break;
            case Other: m_text[size_t(r)].emplace(col.sortKey(v.toString())); break;
            case Null: break;
            }
        }
    }

    // Takes source row numbers. The text keys are read just when both rows have the same textual
    // kind, which is when the constructor has filled them.
    int compare(int a, int b) const
    {
        const Kind ka = m_kind[size_t(a)], kb = m_kind[size_t(b)];
        if (ka != kb)
            return ka < kb ? -1 : 1;
        switch (ka) {
        case Null: return 0;
        case Number:
        case DateTime: {
            const double x = m_number[size_t(a)], y = m_number[size_t(b)];
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case Text:
        case Other: return m_text[size_t(a)]->compare(*m_text[size_t(b)]);
        }
        return 0;
    }

private:
    std::vector<Kind> m_kind;
    std::vector<double> m_number;
    std::vector<std::optional<QCollatorSortKey>> m_text;
};

struct OrderedKeys
{
    const ColumnKeys *keys;
    bool descending;
};

// Needs rows already sorted by these keys, so that equal values stand together. Values A, A, B
// from position 0 give a group with first 0 and count 2, then one with first 2 and count 1. Each
// run is split again by the next level, and a child's first still counts from the start of the
// whole list.
void buildGroups(const std::vector<int> &rows, const std::vector<OrderedKeys> &keys,
                 const std::vector<RowArrangement::SortKey> &groupKeys, size_t level, int first, int count,
                 std::vector<RowArrangement::Group> &out)
{
    if (level >= groupKeys.size())
        return;
    const ColumnKeys &k = *keys[level].keys;
    int start = first;
    const int end = first + count;
    while (start < end) {
        int stop = start + 1;
        while (stop < end && k.compare(rows[size_t(start)], rows[size_t(stop)]) == 0)
            ++stop;
        RowArrangement::Group g;
        g.column = groupKeys[level].column;
        g.level = int(level);
        g.first = start;
        g.count = stop - start;
        buildGroups(rows, keys, groupKeys, level + 1, start, g.count, g.children);
        out.push_back(std::move(g));
        start = stop;
    }
}

} // namespace

void RowArrangement::arrange(int rowCount, const std::vector<SortKey> &groupKeys, const std::vector<SortKey> &sortKeys,
                             const ValueOf &valueOf)
{
    m_rows.resize(size_t(std::max(rowCount, 0)));
    std::iota(m_rows.begin(), m_rows.end(), 0);
    m_groups.clear();

    std::vector<SortKey> all = groupKeys;
    // A sort column that also groups is left out, as its group key has already decided the order.
    // Group keys stay in front, so keys[level] matches groupKeys[level] in buildGroups.
    for (const SortKey &s : sortKeys)
        if (std::none_of(groupKeys.begin(), groupKeys.end(), [&](const SortKey &g) { return g.column == s.column; }))
            all.push_back(s);
    if (all.empty() || rowCount <= 0)
        return;

    // Holds each ColumnKeys by pointer, so the addresses stored in keys stay valid while this
    // vector grows.
    std::vector<std::unique_ptr<ColumnKeys>> owned;
    std::vector<OrderedKeys> keys;
    for (const SortKey &s : all) {
        owned.push_back(std::make_unique<ColumnKeys>(rowCount, s.column, valueOf));
        keys.push_back({owned.back().get(), s.order == Qt::DescendingOrder});
    }
    // A stable sort keeps rows that tie on every key in source order, in descending sorts too.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](int a, int b) {
        for (const OrderedKeys &k : keys) {
            const int c = k.keys->compare(a, b);
            if (c != 0)
                return k.descending ? c > 0 : c < 0;
        }
        return false;
    });
    buildGroups(m_rows, keys, groupKeys, 0, 0, rowCount, m_groups);
}

// Ranks a single pair by the same kinds and collation as ColumnKeys, but converts the values on
// each call.
int RowArrangement::compare(const db::Value &a, const db::Value &b)
{
    const Kind ka = kindOf(a), kb = kindOf(b);
    if (ka != kb)
        return ka < kb ? -1 : 1;
    switch (ka) {
    case Null: return 0;
    case Number:
    case DateTime: {
        const double x = ka == Number ? a.toDouble() : dateNumber(a);
        const double y = ka == Number ? b.toDouble() : dateNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case Text:
    case Other: {
        const int c = collator().compare(a.toString(), b.toString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
    return 0;
}

} // namespace vireo::ui

/*
 * Holds a grid's columns with its sort and group lists, and turns those lists into keys for the
 * row arrangement. Both lists store field names rather than column pointers; logicalOf() resolves
 * a name to its index when it is needed. Changes to sorting and grouping are reported by signals,
 * while restore() and clearColumns() stay silent and leave the telling to the caller. A column is
 * only accepted into a list while its field has one, so columns must be added before a sort or
 * grouping is set.
 */
#include "GridArrangement.h"

#include <algorithm>

namespace vireo::ui {

namespace {

// The predicate refers to the caller's string and does not copy it, so it may be used only while
// that string lives; here it is handed straight to an algorithm.
auto sameField(const QString &fieldName)
{
    return [&fieldName](const DataGrid::SortColumn &s) { return s.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0; };
}

Qt::SortOrder reversed(Qt::SortOrder order)
{
    return order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
}

} // namespace

GridArrangement::GridArrangement(QObject *parent) : QObject(parent) {}

GridArrangement::~GridArrangement() = default;

GridColumn *GridArrangement::column(int logical) const
{
    // A negative index gives null, which columnByField() relies on when logicalOf() returns -1.
    return logical >= 0 && logical < columnCount() ? m_columns[size_t(logical)].get() : nullptr;
}

GridColumn *GridArrangement::columnByField(const QString &fieldName) const { return column(logicalOf(fieldName)); }

int GridArrangement::logicalOf(const QString &fieldName) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The pointers remain owned by this object and end with clearColumns(). Adding columns does not
// move them, since the vector holds unique pointers.
std::vector<GridColumn *> GridArrangement::columns() const
{
    std::vector<GridColumn *> out;
    for (const auto &c : m_columns)
        out.push_back(c.get());
    return out;
}

GridColumn *GridArrangement::addColumn(const QString &fieldName)
{
    if (GridColumn *existing = columnByField(fieldName))
        return existing;
    m_columns.push_back(std::make_unique<GridColumn>(fieldName));
    GridColumn *col = m_columns.back().get();
    // The handler captures this object, which owns the column, and passes the column's own changes
    // on as a signal. A column that already existed returned earlier and keeps the handler it has.
    col->setChangeHandler([this](GridColumn *c) { emit columnChanged(c); });
    return col;
}

void GridArrangement::clearColumns()
{
    m_sort.clear();
    m_groups.clear();
    m_columns.clear();
}

// Replaces the whole sort, leaving out fields without a column. The signal goes out even if the
// result equals the former sort.
void GridArrangement::setSort(const std::vector<SortColumn> &columns)
{
    m_sort.clear();
    for (const SortColumn &s : columns)
        if (logicalOf(s.fieldName) >= 0)
            m_sort.push_back(s);
    emit sortingChanged();
}

void GridArrangement::sortBy(const QString &fieldName, bool addToSort)
{
    if (logicalOf(fieldName) < 0)
        return;
    const auto it = std::find_if(m_sort.begin(), m_sort.end(), sameField(fieldName));
    if (addToSort) {
        if (it != m_sort.end())
            it->order = reversed(it->order);
        else
            m_sort.push_back({fieldName, Qt::AscendingOrder});
    } else {
        // The order turns round only when this column was the sole one. From A ascending a click
        // on A gives descending; from A and B together it gives A alone, ascending. The order is
        // worked out before m_sort is replaced, because that invalidates the iterator.
        const Qt::SortOrder order = m_sort.size() == 1 && it != m_sort.end() ? reversed(it->order) : Qt::AscendingOrder;
        m_sort = {{fieldName, order}};
    }
    emit sortingChanged();
}

void GridArrangement::removeSort(const QString &fieldName)
{
    const auto before = m_sort.size();
    m_sort.erase(std::remove_if(m_sort.begin(), m_sort.end(), sameField(fieldName)), m_sort.end());
    // Signalled only when something was taken out, so removing an unsorted field causes no new
    // sorting.
    if (m_sort.size() != before)
        emit sortingChanged();
}

void GridArrangement::clearSort()
{
    if (m_sort.empty())
        return;
    m_sort.clear();
    emit sortingChanged();
}

QStringList GridArrangement::groupColumns() const
{
    QStringList out;
    for (const SortColumn &g : m_groups)
        out << g.fieldName;
    return out;
}

bool GridArrangement::isGroupedBy(const QString &fieldName) const
{
    return std::any_of(m_groups.begin(), m_groups.end(), sameField(fieldName));
}

Qt::SortOrder GridArrangement::groupOrder(const QString &fieldName) const
{
    const auto g = std::find_if(m_groups.begin(), m_groups.end(), sameField(fieldName));
    // Ascending is also the answer for a field that is not grouped; isGroupedBy() tells the cases
    // apart.
    return g != m_groups.end() ? g->order : Qt::AscendingOrder;
}

bool GridArrangement::groupBy(const QString &fieldName, int position)
{
    const GridColumn *col = columnByField(fieldName);
    if (!col || !col->isGroupable())
        return false;
    // The column's own spelling is stored, whatever case the caller used. As a copy it also stays
    // valid while entries are erased below.
    const QString name = col->fieldName();
    Qt::SortOrder order = Qt::AscendingOrder;
    // An existing group level keeps its order when it moves; only a new one looks to the sort. The
    // order is read before the entry is erased.
    if (auto g = std::find_if(m_groups.begin(), m_groups.end(), sameField(name)); g != m_groups.end()) {
        order = g->order;
        m_groups.erase(g);
    } else if (auto s = std::find_if(m_sort.begin(), m_sort.end(), sameField(name)); s != m_sort.end()) {
        order = s->order;
    }
    // A grouped column leaves the sort, since the group level already orders the rows by it.
    m_sort.erase(std::remove_if(m_sort.begin(), m_sort.end(), sameField(name)), m_sort.end());
    // The position counts after the column has been taken out. With groups A, B, C, moving A to 2
    // gives B, C, A; a larger position is cut to the end.
    const int at = position < 0 ? int(m_groups.size()) : std::min(position, int(m_groups.size()));
    m_groups.insert(m_groups.begin() + at, {name, order});
    emit groupingChanged(name);
    return true;
}

// The column leaves the grouping without going back into the sort, so the order it had as a group
// level is lost.
bool GridArrangement::ungroup(const QString &fieldName)
{
    const auto before = m_groups.size();
    m_groups.erase(std::remove_if(m_groups.begin(), m_groups.end(), sameField(fieldName)), m_groups.end());
    if (m_groups.size() == before || logicalOf(fieldName) < 0)
        return false;
    emit groupingChanged(fieldName);
    return true;
}

// Has its own signal, apart from groupingChanged(), because the set of group levels stays the same
// and only a direction changes.
void GridArrangement::toggleGroupOrder(const QString &fieldName)
{
    const auto g = std::find_if(m_groups.begin(), m_groups.end(), sameField(fieldName));
    if (g == m_groups.end())
        return;
    g->order = reversed(g->order);
    emit groupOrderChanged();
}

// Groups are rebuilt first, because the sort loop leaves out fields already grouped. Their order
// comes from the sort list: groups of Region with a sort of Region descending and Name ascending
// give one group level, Region descending, and a sort by Name.
void GridArrangement::restore(const QStringList &groups, const std::vector<SortColumn> &sort)
{
    m_groups.clear();
    m_sort.clear();
    for (const QString &g : groups) {
        const GridColumn *col = columnByField(g);
        if (!col || isGroupedBy(g))
            continue;
        // A group without an entry in the sort list is ascending; if the list names it more than
        // once, the last entry counts.
        Qt::SortOrder order = Qt::AscendingOrder;
        for (const auto &s : sort)
            if (s.fieldName.compare(g, Qt::CaseInsensitive) == 0)
                order = s.order;
        m_groups.push_back({col->fieldName(), order});
    }
    for (const auto &s : sort) {
        const GridColumn *col = columnByField(s.fieldName);
        // A field repeated in the sort list is taken once, with its first order.
        if (!col || isGroupedBy(s.fieldName) || std::any_of(m_sort.begin(), m_sort.end(), sameField(s.fieldName)))
            continue;
        m_sort.push_back({col->fieldName(), s.order});
    }
}

// Turns names into logical column numbers and keeps the list's order, which is the order of
// precedence. A name without a column is skipped, so the result can be shorter than the list.
std::vector<RowArrangement::SortKey> GridArrangement::keys(const std::vector<SortColumn> &list) const
{
    std::vector<RowArrangement::SortKey> out;
    for (const SortColumn &s : list)
        if (const int l = logicalOf(s.fieldName); l >= 0)
            out.push_back({l, s.order});
    return out;
}

std::vector<RowArrangement::SortKey> GridArrangement::groupKeys() const { return keys(m_groups); }

std::vector<RowArrangement::SortKey> GridArrangement::sortKeys() const { return keys(m_sort); }

} // namespace vireo::ui

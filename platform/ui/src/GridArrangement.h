#pragma once

#include "vireo/ui/DataGrid.h"
#include "vireo/ui/GridColumn.h"
#include "vireo/ui/RowArrangement.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

namespace vireo::ui {

// What a grid shows and in which arrangement: its columns (in the grid's logical order), the
// columns it sorts by and the columns it groups by, each with its order. The grid and its parts
// (headers, group panel, footer, column chooser) all read it; a part changes it through these
// methods, and the grid follows the signals. Field names are matched without regard to case.
class GridArrangement : public QObject
{
    Q_OBJECT

public:
    using SortColumn = DataGrid::SortColumn;

    explicit GridArrangement(QObject *parent = nullptr);
    ~GridArrangement() override;

    // --- columns
    int columnCount() const { return int(m_columns.size()); }
    GridColumn *column(int logical) const;
    GridColumn *columnByField(const QString &fieldName) const;
    // The logical index of a field's column, or -1.
    int logicalOf(const QString &fieldName) const;
    std::vector<GridColumn *> columns() const;
    // Adds a column for the field (or gives the one it has); the owner shows it.
    GridColumn *addColumn(const QString &fieldName);
    // Every column goes, and the sort and grouping with them.
    void clearColumns();

    // --- sorting
    const std::vector<SortColumn> &sort() const { return m_sort; }
    void setSort(const std::vector<SortColumn> &columns);
    // A header click: sorts by that column alone (turning its order round when it already was
    // the only one), or adds it to the sort (turning it round when it is there).
    void sortBy(const QString &fieldName, bool addToSort);
    void removeSort(const QString &fieldName);
    void clearSort();

    // --- grouping
    const std::vector<SortColumn> &groups() const { return m_groups; }
    QStringList groupColumns() const;
    bool isGroupedBy(const QString &fieldName) const;
    Qt::SortOrder groupOrder(const QString &fieldName) const;
    // Groups by a groupable column at position (-1: innermost), taking the column's sort order
    // along; a column already grouped moves to the position. False when nothing changed.
    bool groupBy(const QString &fieldName, int position = -1);
    bool ungroup(const QString &fieldName);
    void toggleGroupOrder(const QString &fieldName);

    // A stored arrangement put back at once (unknown fields left out); no signal, the owner
    // tells about the whole change.
    void restore(const QStringList &groups, const std::vector<SortColumn> &sort);

    // The keys of the row arrangement: group levels and sort columns as logical columns.
    std::vector<RowArrangement::SortKey> groupKeys() const;
    std::vector<RowArrangement::SortKey> sortKeys() const;

signals:
    void columnChanged(GridColumn *column);
    void sortingChanged();
    // A column joined or left the grouping.
    void groupingChanged(const QString &fieldName);
    // A group level turned its order round.
    void groupOrderChanged();

private:
    std::vector<RowArrangement::SortKey> keys(const std::vector<SortColumn> &list) const;

    std::vector<std::unique_ptr<GridColumn>> m_columns;
    std::vector<SortColumn> m_sort;
    std::vector<SortColumn> m_groups;
};

} // namespace vireo::ui

#pragma once

#include "vireo/db/Value.h"

#include <Qt>

#include <functional>
#include <vector>

namespace vireo::ui {

// The order and grouping of a grid's rows, apart from any widget: rows sorted by the group
// columns and then by the sort columns (each ascending or descending, equal rows keeping
// their order), and the groups as ranges of the sorted rows, level by level.
class RowArrangement
{
public:
    struct SortKey
    {
        int column = 0;
        Qt::SortOrder order = Qt::AscendingOrder;
    };
    struct Group
    {
        int column = 0;   // the grouping column
        int level = 0;    // 0 for the outermost
        int first = 0;    // position of its first row in rows()
        int count = 0;
        std::vector<Group> children; // empty at the innermost level
    };
    using ValueOf = std::function<db::Value(int row, int column)>;

    // rowCount source rows 0..rowCount-1; valueOf gives a cell's value.
    void arrange(int rowCount, const std::vector<SortKey> &groupKeys, const std::vector<SortKey> &sortKeys,
                 const ValueOf &valueOf);

    const std::vector<int> &rows() const { return m_rows; }
    const std::vector<Group> &groups() const { return m_groups; }

    // Nulls first, then numbers, dates and texts (texts by the user's collation, ignoring
    // case); negative, 0 or positive.
    static int compare(const db::Value &a, const db::Value &b);

private:
    std::vector<int> m_rows;
    std::vector<Group> m_groups;
};

} // namespace vireo::ui

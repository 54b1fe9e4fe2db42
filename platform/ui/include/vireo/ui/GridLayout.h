#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

#include <optional>
#include <vector>

namespace vireo::os {
class IniDocument;
}

namespace vireo::ui {

// What a user arranged in a grid: the columns in their order with width and visibility, the
// sort columns and the grouping. Kept in a section of an INI file:
//   ColumnCount=2
//   Column0=NM_OBRA;180;1        (field;width;visible, in screen order)
//   Sort=DT_ATUALIZACAO:D;NM_OBRA:A
//   Group=ID_RESPONSAVEL
class GridLayout
{
public:
    struct Column
    {
        QString fieldName;
        int width = 0;
        bool visible = true;
        bool operator==(const Column &) const = default;
    };
    struct SortColumn
    {
        QString fieldName;
        Qt::SortOrder order = Qt::AscendingOrder;
        bool operator==(const SortColumn &) const = default;
    };

    std::vector<Column> columns;
    std::vector<SortColumn> sort;
    // Group columns, outermost first; each is sorted by its entry in sort, ascending when none.
    QStringList groups;

    bool operator==(const GridLayout &) const = default;

    // Replaces the section with this layout.
    void write(os::IniDocument &ini, const QString &section) const;
    // Nothing when the section is missing or holds no columns; entries that cannot be read are
    // left out.
    static std::optional<GridLayout> read(const os::IniDocument &ini, const QString &section);
};

} // namespace vireo::ui

#pragma once

#include <QMimeData>
#include <QString>

#include <optional>

namespace vireo::ui {

class DataGrid;

// A column dragged inside one grid: from its headers, its group panel or its column chooser.
class GridDrag
{
public:
    enum class Origin { Header, GroupPanel, Chooser };
    struct Item
    {
        Origin origin;
        QString fieldName;
    };

    static QMimeData *mimeData(const DataGrid *grid, Origin origin, const QString &fieldName);
    // Only drags of the same grid count.
    static std::optional<Item> read(const QMimeData *data, const DataGrid *grid);
};

} // namespace vireo::ui

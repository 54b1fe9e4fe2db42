/*
 * Packs a dragged column into mime data as grid address, origin and field name, joined by
 * semicolons, and unpacks it on the drop side. The address is only compared, never followed, so a
 * drag from another grid reads as no item.
 */
#include "GridDrag.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace vireo::ui {

namespace {
const QString kMime = u"application/x-vireo-grid-column"_s;
}

QMimeData *GridDrag::mimeData(const DataGrid *grid, Origin origin, const QString &fieldName)
{
    auto *m = new QMimeData;
    // The name is filled in last, so a %1 inside it is not taken for a placeholder.
    const QString text = u"%1;%2;%3"_s.arg(quintptr(grid)).arg(int(origin)).arg(fieldName);
    m->setData(kMime, text.toUtf8());
    return m;
}

std::optional<GridDrag::Item> GridDrag::read(const QMimeData *data, const DataGrid *grid)
{
    if (!data || !data->hasFormat(kMime))
        return std::nullopt;
    const QStringList parts = QString::fromUtf8(data->data(kMime)).split(u';');
    if (parts.size() != 3 || parts.at(0).toULongLong() != quintptr(grid))
        return std::nullopt;
    const int origin = parts.at(1).toInt();
    // Checked before the cast, so that Item holds only declared origins.
    if (origin < 0 || origin > int(Origin::Chooser))
        return std::nullopt;
    return Item{Origin(origin), parts.at(2)};
}

} // namespace vireo::ui

/*
 * Paints the grid's three kinds of row and adjusts Tab movement, double clicks and sideways
 * scrolling. The kind of a row comes from the model, reached by an unchecked cast, so the model
 * set on this view must be a GridTreeModel itself and not a proxy around one. Data and footer rows
 * go on to QTreeView's own painting, while a group row is painted here in full.
 */
#include "GridView.h"

#include "GridFooter.h"
#include "vireo/ui/DataGrid.h"
#include "vireo/ui/GridTreeModel.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

namespace vireo::ui {

GridView::GridView(DataGrid *grid) : QTreeView(grid)
{
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(true);
    setAlternatingRowColors(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void GridView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *tree = static_cast<const GridTreeModel *>(model());
    const auto kind = tree->rowKind(index);
    if (kind == GridTreeModel::RowKind::Data) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    if (kind == GridTreeModel::RowKind::Footer) {
        // The shade goes down first, because the base call paints the cells on top of it.
        painter->fillRect(option.rect, palette().color(QPalette::Window));
        QTreeView::drawRow(painter, option, index);
        return;
    }
    // A group row: its mark, then its caption across every column.
    const int level = index.data(GridTreeModel::GroupLevelRole).toInt();
    // With an indentation of 16, a group at level 1 gets 32 pixels for its mark, and the caption
    // starts 4 pixels after that.
    const int indent = indentation() * (level + 1);
    const QRect row(option.rect.left(), option.rect.top(), viewport()->width(), option.rect.height());
    // Compares row and parent but not column, so a current cell in any column marks the whole
    // group row.
    const bool focused = currentIndex().isValid() && currentIndex().row() == index.row()
                         && currentIndex().parent() == index.parent();
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    painter->fillRect(row, (selected || focused) ? palette().color(QPalette::Highlight) : palette().color(QPalette::Button));
    drawBranches(painter, QRect(row.left() - header()->offset(), row.top(), indent, row.height()), index);
    QFont bold = painter->font();
    bold.setBold(true);
    painter->save();
    painter->setFont(bold);
    painter->setPen(palette().color((selected || focused) ? QPalette::HighlightedText : QPalette::ButtonText));
    const QRect text = row.adjusted(indent - header()->offset() + 4, 0, -4, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(bold).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    painter->restore();
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    if (!tabKeyNavigation() || !current.isValid() || (action != MoveNext && action != MovePrevious))
        return QTreeView::moveCursor(action, modifiers);
    const QHeaderView *h = header();
    const int step = action == MoveNext ? 1 : -1;
    // Walks visual positions, since moved columns make the logical order differ from the one on
    // screen. With the middle one of three columns hidden, a step from position 0 lands on 2.
    for (int visual = h->visualIndex(current.column()) + step; visual >= 0 && visual < h->count(); visual += step) {
        const int logical = h->logicalIndex(visual);
        if (!h->isSectionHidden(logical))
            return current.siblingAtColumn(logical);
    }
    return {};
}

void GridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const auto *tree = static_cast<const GridTreeModel *>(model());
    if (index.isValid() && tree->rowKind(index) == GridTreeModel::RowKind::Data)
        emit dataRowDoubleClicked(tree->sourceRow(index));
    QTreeView::mouseDoubleClickEvent(event);
}

void GridView::scrollContentsBy(int dx, int dy)
{
    // The base scrolls first, so listeners to the signal find the view already moved.
    QTreeView::scrollContentsBy(dx, dy);
    if (dx != 0)
        emit scrolledSideways();
}

} // namespace vireo::ui

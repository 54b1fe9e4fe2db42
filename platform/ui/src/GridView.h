#pragma once

#include <QTreeView>

namespace vireo::ui {

class DataGrid;

// The rows of a DataGrid: group rows drawn across the whole width with their open/close
// mark, footer rows shaded, data rows as usual.
class GridView : public QTreeView
{
    Q_OBJECT

public:
    explicit GridView(DataGrid *grid);

    bool isEditingCell() const { return state() == QAbstractItemView::EditingState; }

signals:
    // The rows scrolled left or right (the footer follows).
    void scrolledSideways();
    void dataRowDoubleClicked(int sourceRow);

protected:
    // With Tab navigation on, Tab moves along the row (the next shown column), not down to
    // the next row; past the row's last cell it gives nothing, so the focus moves on.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
};

} // namespace vireo::ui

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
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
};

} // namespace vireo::ui

#pragma once

#include <QHeaderView>
#include <QPoint>

namespace vireo::ui {

class DataGrid;

// The column headers of a DataGrid: a click sorts, a drag moves the column (within the
// headers), groups by it (onto the group panel) or hides it (onto the column chooser); the
// chooser's and the group panel's columns can be dropped here. Several sort columns show
// their arrows and their order.
class GridHeader : public QHeaderView
{
    Q_OBJECT

public:
    GridHeader(DataGrid *grid, QWidget *parent);

    // Visual position a drop at x (viewport coordinates) would take.
    int dropPosition(int x) const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool onSectionEdge(int x) const;
    void onClicked(int logicalIndex);

    DataGrid *m_grid;
    int m_pressed = -1;
    QPoint m_pressPos;
    int m_dropX = -1;
    Qt::KeyboardModifiers m_clickModifiers;
};

} // namespace vireo::ui

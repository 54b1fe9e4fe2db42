#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <vector>

namespace vireo::ui {

class DataGrid;

// The strip above a grid's headers: a prompt while the rows are not grouped, else one box per
// group column, outermost first. A header dropped here groups by its column; a box dragged
// back to the headers ungroups it; a click on a box turns its order round.
class GroupPanel : public QWidget
{
    Q_OBJECT

public:
    explicit GroupPanel(DataGrid *grid);

    const QString &prompt() const { return m_prompt; }
    void setPrompt(const QString &text);
    // Where a column dropped at x would go among the group columns.
    int dropPosition(int x) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    std::vector<QRect> boxes() const;
    int boxAt(const QPoint &pos) const;

    DataGrid *m_grid;
    QString m_prompt;
    int m_pressed = -1;
    QPoint m_pressPos;
    int m_dropAt = -1;
};

} // namespace vireo::ui

#pragma once

#include <QStringList>
#include <QWidget>

namespace vireo::ui {

class DataGrid;

// The summary footer under a grid's rows: each column's summary over every row, drawn under
// its column and following the header as columns move, resize and scroll.
class GridFooter : public QWidget
{
    Q_OBJECT

public:
    explicit GridFooter(DataGrid *grid);

    // Summaries are worked out again at the next paint.
    void invalidate();
    // The summary text of a grid column (computing it when needed).
    QString text(int column) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DataGrid *m_grid;
    mutable QStringList m_texts;
    mutable bool m_valid = false;
};

} // namespace vireo::ui

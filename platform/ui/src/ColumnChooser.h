#pragma once

#include <QListWidget>
#include <QWidget>

class QLabel;

namespace vireo::ui {

class DataGrid;

// The list of a ChooserBox: hidden columns dragged out to the headers; headers dropped in
// are hidden.
class ChooserList : public QListWidget
{
    Q_OBJECT

public:
    explicit ChooserList(DataGrid *grid, QWidget *parent);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    DataGrid *m_grid;
};

// The grid's column chooser: a small floating window listing the columns that are not
// shown. A locked column is listed greyed and cannot be taken out.
class ColumnChooser : public QWidget
{
    Q_OBJECT

public:
    explicit ColumnChooser(DataGrid *grid);

    void setHeadersCaption(const QString &caption);
    void refresh();
    ChooserList *list() const { return m_list; }

signals:
    void visibilityChanged(bool visible);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    DataGrid *m_grid;
    QLabel *m_caption;
    ChooserList *m_list;
};

} // namespace vireo::ui

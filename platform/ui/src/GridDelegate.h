#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace vireo::ui {

class DataGrid;

// Draws and edits a grid's cells: the owner's custom drawing, and in-place editors by the
// column's kind (line, pick list, memo). A value the field refuses keeps the editor open
// with the focus in it, after the message.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit GridDelegate(DataGrid *grid);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Writes the open editor's text; false when it was refused (the editor stays).
    bool commit();
    bool isEditing() const { return m_editor != nullptr; }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    QString editorText(QWidget *editor) const;
    bool write(QWidget *editor);

    DataGrid *m_grid;
    mutable QPointer<QWidget> m_editor;
    mutable QPersistentModelIndex m_index;
    mutable QPointer<QWidget> m_loaded;
    bool m_writing = false;
};

} // namespace vireo::ui

#pragma once

#include "vireo/db/DataSource.h"
#include "vireo/ui/FieldDataLink.h"
#include "vireo/ui/GridColumn.h"

#include <QPointer>
#include <QSet>
#include <QTreeView>

#include <memory>
#include <vector>

namespace vireo::ui {

class DataSetModel;

// The rows of a data set shown as a tree: a row hangs under the row whose key field holds
// its parent field's value; rows whose parent is missing (or empty, or in a loop) are roots.
// Children keep the data set's order. Columns are bound to fields by name, as the grid's
// are; without any, every visible field is shown. The current node is the data set's
// current row both ways. Nothing is edited in place.
class DBTreeList : public QTreeView
{
    Q_OBJECT
    // Found by name, so that a page can open the data set its tree shows.
    Q_PROPERTY(vireo::db::DataSource *dataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString KeyField READ keyField WRITE setKeyField)
    Q_PROPERTY(QString ParentField READ parentField WRITE setParentField)

public:
    explicit DBTreeList(QWidget *parent = nullptr);
    ~DBTreeList() override;

    db::DataSource *dataSource() const;
    void setDataSource(db::DataSource *source);
    db::DataSet *dataSet() const;
    DataSetModel *dataModel() const { return m_data; }
    // Names the data source to whoever looks for the data-aware controls of a window.
    FieldDataLink *dataLink() const { return m_link; }

    const QString &keyField() const { return m_keyField; }
    void setKeyField(const QString &name);
    const QString &parentField() const { return m_parentField; }
    void setParentField(const QString &name);

    // --- columns
    GridColumn *addColumn(const QString &fieldName);
    void clearColumns();
    int columnCount() const { return int(m_columns.size()); }
    GridColumn *column(int index) const;
    GridColumn *columnByField(const QString &fieldName) const;
    // Field names of the columns shown, left to right.
    QStringList visibleColumns() const;

    // --- the tree, by the data set's row numbers
    // The row a row hangs under; -1 for a root (or a row that is not there).
    int parentRow(int row) const;
    // Rows directly under a row, in the data set's order; row -1: the roots.
    std::vector<int> childRows(int row) const;
    // 0 for a root.
    int level(int row) const;
    QModelIndex indexOfRow(int row, int column = 0) const;
    // -1 for an invalid index.
    int rowOfIndex(const QModelIndex &index) const;
    bool isRowExpanded(int row) const;

    void fullExpand();
    void fullCollapse();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    class NodeModel;

    void columnsChanged();
    void applyColumnWidths();
    void saveViewState();
    void restoreViewState();
    void selectDataSetRow(int row);

    DataSetModel *m_data;
    FieldDataLink *m_link;
    std::unique_ptr<NodeModel> m_nodes;
    QString m_keyField;
    QString m_parentField;
    std::vector<std::unique_ptr<GridColumn>> m_columns;
    std::vector<std::unique_ptr<GridColumn>> m_fieldColumns; // one per visible field, when there are no columns
    QSet<QString> m_expandedKeys;
    bool m_syncingCurrent = false; // the view follows the data set, not the other way
    bool m_syncingWidths = false;  // widths set by the tree, not dragged by the user
};

} // namespace vireo::ui

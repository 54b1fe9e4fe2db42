#pragma once

#include "vireo/ui/DataSetModel.h"
#include "vireo/ui/GridColumn.h"
#include "vireo/ui/RowArrangement.h"

#include <QAbstractItemModel>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace vireo::ui {

class DataSetModel;

// The rows of a grid as the user arranged them: the data set's rows (through a
// DataSetModel) in their own order, or sorted, or grouped into a tree of group rows, each
// group optionally closed by a footer row with the group's summaries. Columns are the grid's
// columns, each bound to a field by name.
//
// Sorting and grouping need every row: arranging reads what is left of the result. Rows that
// come, go or change while arranged are placed at once and the whole is sorted again when
// the event loop is next idle (or on rearrange()).
class GridTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum class RowKind { Data, Group, Footer };
    enum Role {
        RowKindRole = Qt::UserRole + 100, // int(RowKind)
        SourceRowRole,                    // the data set's row of a data row, else -1
        GroupLevelRole,                   // 0 for outermost groups and rows outside groups
        GroupCountRole,                   // data rows under a group
    };

    explicit GridTreeModel(DataSetModel *source, QObject *parent = nullptr);
    ~GridTreeModel() override;

    DataSetModel *sourceModel() const { return m_source; }

    // The grid's columns; the model does not own them.
    void setColumns(const std::vector<GridColumn *> &columns);
    const std::vector<GridColumn *> &columns() const { return m_columns; }
    int columnOfField(const QString &fieldName) const;
    // The data set's column behind a grid column, -1 when the field is missing.
    int sourceColumn(int column) const;

    // Columns by grid column index; empty lists show the data set's own order.
    void setArrangement(const std::vector<RowArrangement::SortKey> &groupKeys,
                        const std::vector<RowArrangement::SortKey> &sortKeys);
    const std::vector<RowArrangement::SortKey> &groupKeys() const { return m_groupKeys; }
    const std::vector<RowArrangement::SortKey> &sortKeys() const { return m_sortKeys; }
    bool isGrouped() const { return !m_groupKeys.empty(); }
    bool isArranged() const { return !m_groupKeys.empty() || !m_sortKeys.empty(); }

    // A footer row at the end of every group (when some column has a summary).
    void setGroupFooters(bool on);
    bool groupFooters() const { return m_groupFooters; }

    // Sorts and groups again now, if something changed since the last time.
    void rearrange();
    bool isRearrangePending() const { return m_dirty; }

    RowKind rowKind(const QModelIndex &index) const;
    int sourceRow(const QModelIndex &index) const;
    QModelIndex indexOfSourceRow(int sourceRow, int column = 0) const;
    // The data rows under a group (or every row for an invalid index), in display order.
    std::vector<int> sourceRowsUnder(const QModelIndex &group) const;
    // A name of the group that survives a new arrangement: the values' texts from the
    // outermost group down, separated by a control character.
    QString groupPath(const QModelIndex &group) const;
    QModelIndex groupIndexByPath(const QString &path) const;
    // Every row in display order, parents before their children.
    void visit(const std::function<void(const QModelIndex &index)> &visitor) const;

    // The summary of a column over some rows, as text.
    QString summaryText(int column, const std::vector<int> &sourceRows) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // A column's caption, alignment or format changed.
    void columnChanged(int column);

signals:
    // The rows were arranged anew (after a reset of the model).
    void rearranged();

private:
    struct Node;
    void rebuild();
    void buildNode(Node *node, const RowArrangement::Group &group, const std::vector<int> &order,
                   const std::vector<RowArrangement::SortKey> &groups);
    void resolveColumns();
    void scheduleRearrange();
    Node *nodeOf(const QModelIndex &index) const; // the node an index lies in
    Node *groupNode(const QModelIndex &index) const;
    int dataCount(const Node *node) const;
    int childCount(const Node *node) const;
    bool hasFooter(const Node *node) const;
    QModelIndex indexOfNode(const Node *node) const;
    void locate(int sourceRow, Node *&node, int &pos) const;
    Node *lastLeaf() const;
    void shiftRows(int from, int delta);
    void collectRows(const Node *node, std::vector<int> &out) const;
    QString groupTextOf(const Node *node) const;
    QString footerTextOf(const Node *node, int column) const;
    int firstSourceRowOf(const Node *node) const;
    int rowsUnder(const Node *node) const;
    void removeEmptyGroups(Node *node);
    bool anySummary() const;
    void touchAncestors(const Node *node);
    void buildWhere() const;

    void onSourceReset();
    void onSourceRowsInserted(const QModelIndex &parent, int first, int last);
    void onSourceRowsRemoved(const QModelIndex &parent, int first, int last);
    void onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void onSourceRowWritten(int row);

    QPointer<DataSetModel> m_source;
    std::vector<GridColumn *> m_columns;
    std::vector<int> m_sourceColumns;
    std::vector<RowArrangement::SortKey> m_groupKeys;
    std::vector<RowArrangement::SortKey> m_sortKeys;
    std::unique_ptr<Node> m_root;
    bool m_groupFooters = false;
    bool m_dirty = false;
    bool m_rebuilding = false;
    bool m_scheduled = false;
    mutable quint64 m_generation = 0; // bumps when cached footer texts go stale
    quint64 m_structure = 0;          // bumps when rows come, go or move (cached counts)
    // Where each data set row is shown (node and position), built when first needed.
    mutable std::vector<std::pair<const Node *, int>> m_where;
    mutable bool m_whereValid = false;
};

} // namespace vireo::ui

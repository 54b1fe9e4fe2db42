/*
 * Shows the rows of a data set as a tree, built from a key field and a parent key field.
 * DataSetModel supplies the flat rows, buildShape turns their keys into parents and child lists,
 * and NodeModel serves that shape to the view, with the flat row number as the id of each index. A
 * rebuild resets the model; the view notes the expanded keys before it and opens them again after
 * it. The data set's current row and the view's current node follow each other, and
 * m_syncingCurrent stops the echo.
 */
#include "vireo/ui/DBTreeList.h"

#include "vireo/db/DataSet.h"
#include "vireo/db/Field.h"
#include "vireo/ui/DataSetModel.h"
#include "vireo/ui/UiMessages.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QHeaderView>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace vireo::ui {

namespace {

// Where every row sits: its key and its parent's key as text, the row it hangs under, its
// place among its siblings, and the rows under each row.
struct TreeShape
{
    std::vector<QString> keys;
    std::vector<QString> parentKeys;
    // Holds -1 for a root.
    std::vector<int> parent;
    // Index within the parent's child list, or within roots; it is the row number Qt sees.
    std::vector<int> position;
    std::vector<std::vector<int>> children;
    std::vector<int> roots;

    int size() const { return int(parent.size()); }
    // A negative row stands for the invisible root above all the others.
    const std::vector<int> &childrenOf(int row) const { return row < 0 ? roots : children[size_t(row)]; }
};

// Null becomes empty text, which buildShape reads as no key or no parent. As text, a number 7 and
// a string "7" are the same key.
QString keyText(const db::Value &value) { return db::isNull(value) ? QString() : value.toString(); }

// Links rows by key, cuts loops, then numbers the siblings; both vectors must be of the same
// length. Keys 1, 2, 3 with parent keys empty, 1, 1 give the parents -1, 0, 0, the root 0, the
// children 1 and 2 under it, and the positions 0, 0, 1.
TreeShape buildShape(std::vector<QString> keys, std::vector<QString> parentKeys)
{
    TreeShape s;
    const int n = int(keys.size());
    s.keys = std::move(keys);
    s.parentKeys = std::move(parentKeys);
    s.parent.assign(size_t(n), -1);
    s.position.assign(size_t(n), 0);
    s.children.resize(size_t(n));

    // A key held by several rows: children go under the first of them.
    QHash<QString, int> rowOfKey;
    for (int r = 0; r < n; ++r)
        if (!s.keys[size_t(r)].isEmpty() && !rowOfKey.contains(s.keys[size_t(r)]))
            rowOfKey.insert(s.keys[size_t(r)], r);
    for (int r = 0; r < n; ++r) {
        const QString &p = s.parentKeys[size_t(r)];
        // A row whose parent key is empty or unknown, or that names itself, becomes a root, so it
        // stays in sight.
        const int at = p.isEmpty() ? -1 : rowOfKey.value(p, -1);
        s.parent[size_t(r)] = at == r ? -1 : at;
    }

    // Rows that are each other's parents would hang under no root and never be shown: the
    // first row of such a loop that a walk up meets becomes a root.
    enum : char { Unseen, OnPath, Placed };
    // OnPath marks the rows of the present walk, Placed those of finished walks. A walk stops at a
    // Placed row, so each row is walked over once, however deep the tree is.
    std::vector<char> state(size_t(n), Unseen);
    std::vector<int> path;
    for (int r = 0; r < n; ++r) {
        path.clear();
        int x = r;
        while (x >= 0 && state[size_t(x)] == Unseen) {
            state[size_t(x)] = OnPath;
            path.push_back(x);
            x = s.parent[size_t(x)];
        }
        // Meeting a row of the same walk closes a loop. If row 0 hangs under 1, 1 under 2 and 2
        // under 1, the walk 0, 1, 2 comes back to 1: row 1 becomes a root, with rows 0 and 2 under
        // it.
        if (x >= 0 && state[size_t(x)] == OnPath)
            s.parent[size_t(x)] = -1;
        for (int p : path)
            state[size_t(p)] = Placed;
    }

    // Must follow the cutting of loops, which still changes parents. Going by row number keeps
    // siblings in the data set's order.
    for (int r = 0; r < n; ++r) {
        const int p = s.parent[size_t(r)];
        std::vector<int> &list = p < 0 ? s.roots : s.children[size_t(p)];
        s.position[size_t(r)] = int(list.size());
        list.push_back(r);
    }
    return s;
}

} // namespace

// The tree over the data set's rows (as the DataSetModel sees them). Any change that can move
// a row (rows read, added or removed, a key or parent changed) rebuilds the whole tree; a
// change of other values only redraws the row.
class DBTreeList::NodeModel : public QAbstractItemModel
{
public:
    using ColumnSource = std::function<std::vector<GridColumn *>()>;

    // The column source is called on each rebuild, the first time from this constructor. At that
    // point the caller does not hold the new model yet, so the source must not reach for it.
    NodeModel(DataSetModel *data, ColumnSource columns) : m_data(data), m_columnSource(std::move(columns))
    {
        connect(m_data, &QAbstractItemModel::modelReset, this, [this] {
            if (m_fetching)
                return;
            fetchAll();
            rebuild();
        });
        connect(m_data, &QAbstractItemModel::rowsInserted, this, [this] {
            if (!m_fetching)
                rebuild();
        });
        connect(m_data, &QAbstractItemModel::rowsRemoved, this, [this] {
            if (!m_fetching)
                rebuild();
        });
        connect(m_data, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &from, const QModelIndex &to) { sourceRowsChanged(from.row(), to.row()); });
        rebuild();
    }

    const TreeShape &shape() const { return m_shape; }
    const std::vector<GridColumn *> &columns() const { return m_columns; }
    int sourceColumn(int column) const
    {
        return column >= 0 && column < int(m_sourceColumns.size()) ? m_sourceColumns[size_t(column)] : -1;
    }

    void setTreeFields(const QString &keyField, const QString &parentField)
    {
        m_keyField = keyField;
        m_parentField = parentField;
        rebuild();
    }

    // Works out the new shape and columns in local variables and swaps them in between
    // beginResetModel and endResetModel. Slots on modelAboutToBeReset therefore still find the old
    // shape, which saveViewState depends on.
    void rebuild()
    {
        const int keyColumn = m_keyField.isEmpty() ? -1 : m_data->columnOf(m_keyField);
        const int parentColumn = m_parentField.isEmpty() ? -1 : m_data->columnOf(m_parentField);
        const int n = m_data->rowCount();
        std::vector<QString> keys(static_cast<size_t>(n));
        std::vector<QString> parents(static_cast<size_t>(n));
        // If the key or the parent column is missing, its texts stay empty, no row finds a parent,
        // and the tree is a flat list of roots.
        for (int r = 0; r < n; ++r) {
            if (keyColumn >= 0)
                keys[size_t(r)] = keyText(m_data->valueAt(r, keyColumn));
            if (parentColumn >= 0)
                parents[size_t(r)] = keyText(m_data->valueAt(r, parentColumn));
        }
        TreeShape shape = buildShape(std::move(keys), std::move(parents));
        std::vector<GridColumn *> columns = m_columnSource();
        std::vector<int> sourceColumns;
        for (GridColumn *c : columns)
            sourceColumns.push_back(m_data->columnOf(c->fieldName()));

        beginResetModel();
        m_shape = std::move(shape);
        m_columns = std::move(columns);
        m_sourceColumns = std::move(sourceColumns);
        m_keyColumn = keyColumn;
        m_parentColumn = parentColumn;
        endResetModel();
    }

    // Takes the flat row number, where index() takes a place among siblings. The index carries
    // both: its row() is the position, its internal id the flat row.
    QModelIndex indexOfRow(int row, int column) const
    {
        if (row < 0 || row >= m_shape.size() || column < 0 || column >= int(m_columns.size()))
            return {};
        return createIndex(m_shape.position[size_t(row)], column, quintptr(row));
    }

    // The way back from an index to the flat row. Gives -1 for an invalid index, one of another
    // model, or one whose row lies beyond the present shape.
    int rowOf(const QModelIndex &index) const
    {
        if (!index.isValid() || index.model() != this)
            return -1;
        const int row = int(index.internalId());
        return row < m_shape.size() ? row : -1;
    }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override
    {
        // Children hang under column 0 alone, as is usual in Qt models; rowCount and parent() keep
        // to the same rule.
        if (parent.isValid() && (parent.column() != 0 || rowOf(parent) < 0))
            return {};
        const std::vector<int> &list = m_shape.childrenOf(parent.isValid() ? rowOf(parent) : -1);
        if (row < 0 || row >= int(list.size()) || column < 0 || column >= int(m_columns.size()))
            return {};
        return createIndex(row, column, quintptr(list[size_t(row)]));
    }

    QModelIndex parent(const QModelIndex &child) const override
    {
        const int row = rowOf(child);
        if (row < 0)
            return {};
        const int p = m_shape.parent[size_t(row)];
        // The parent's index must carry its own place among its siblings, exactly as index() would
        // make it, or Qt would take the two for different nodes.
        return p < 0 ? QModelIndex() : createIndex(m_shape.position[size_t(p)], 0, quintptr(p));
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        if (!parent.isValid())
            return int(m_shape.roots.size());
        const int row = rowOf(parent);
        return row < 0 || parent.column() != 0 ? 0 : int(m_shape.children[size_t(row)].size());
    }

    int columnCount(const QModelIndex & = QModelIndex()) const override { return int(m_columns.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const int row = rowOf(index);
        // The shape follows the source only at the next rebuild, so the row is tested against
        // both.
        if (row < 0 || row >= m_data->rowCount() || index.column() >= int(m_columns.size()))
            return {};
        const GridColumn *c = m_columns[size_t(index.column())];
        const int sc = m_sourceColumns[size_t(index.column())];
        const db::Field *f = m_data->fieldAt(sc);
        switch (role) {
        case Qt::DisplayRole:
            return f ? c->cellText(f, m_data->valueAt(row, sc), m_data->textAt(row, sc)) : QString();
        case DataSetModel::ValueRole: return m_data->valueAt(row, sc);
        case Qt::TextAlignmentRole: return QVariant(c->effectiveAlignment(f));
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
            return QAbstractItemModel::headerData(section, orientation, role);
        const GridColumn *c = m_columns[size_t(section)];
        const db::Field *f = m_data->fieldAt(m_sourceColumns[size_t(section)]);
        if (role == Qt::DisplayRole)
            return c->effectiveCaption(f);
        if (role == Qt::TextAlignmentRole)
            return QVariant(c->effectiveAlignment(f));
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        const int row = rowOf(index);
        if (row < 0)
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Tells the view that a leaf needs no expander, without it asking for a row count.
        if (m_shape.children[size_t(row)].empty())
            f |= Qt::ItemNeverHasChildren;
        return f;
    }

    // The columns' captions or widths changed, not which columns there are.
    void columnsRestyled() { emit headerDataChanged(Qt::Horizontal, 0, std::max(0, int(m_columns.size()) - 1)); }

private:
    // Leaves a closed or wholly read data set alone.
    void fetchAll()
    {
        db::DataSet *ds = m_data->dataSet();
        if (!ds || !ds->isActive() || ds->isAllFetched())
            return;
        // The shape needs every row: a parent may come in the last packet.
        m_fetching = true;
        UiMessages::guard([ds] { ds->fetchAll(); });
        m_fetching = false;
    }

    // Compares each changed row's key and parent with the texts the shape was built from. The
    // first difference, or a row the shape does not know, rebuilds everything and ends the check;
    // a row that only changed other values keeps its place.
    void sourceRowsChanged(int first, int last)
    {
        if (m_fetching)
            return;
        for (int r = first; r <= last; ++r) {
            if (r < 0 || r >= m_shape.size()) {
                rebuild();
                return;
            }
            const QString key = m_keyColumn >= 0 ? keyText(m_data->valueAt(r, m_keyColumn)) : QString();
            const QString parent = m_parentColumn >= 0 ? keyText(m_data->valueAt(r, m_parentColumn)) : QString();
            if (key != m_shape.keys[size_t(r)] || parent != m_shape.parentKeys[size_t(r)]) {
                rebuild();
                return;
            }
        }
        if (m_columns.empty())
            return;
        // One signal for each row, because rows that are neighbours in the data set may hang under
        // different parents, and a dataChanged range must stay under one.
        for (int r = first; r <= last; ++r)
            emit dataChanged(indexOfRow(r, 0), indexOfRow(r, int(m_columns.size()) - 1));
    }

    DataSetModel *m_data;
    ColumnSource m_columnSource;
    QString m_keyField;
    QString m_parentField;
    int m_keyColumn = -1;
    int m_parentColumn = -1;
    TreeShape m_shape;
    std::vector<GridColumn *> m_columns;
    std::vector<int> m_sourceColumns;
    // Up while fetchAll reads. The source's signals are ignored meanwhile, so the reset handler
    // rebuilds once at the end and not for each batch of rows.
    bool m_fetching = false;
};

DBTreeList::DBTreeList(QWidget *parent)
    : QTreeView(parent), m_data(new DataSetModel(this)), m_link(new FieldDataLink(this))
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    setUniformRowHeights(true);
    header()->setSectionsMovable(false);

    m_nodes = std::make_unique<NodeModel>(m_data, [this] {
        std::vector<GridColumn *> shown;
        // Columns added by the owner win, even if all of them are hidden: the tree then shows none
        // and does not fall back to the fields.
        if (!m_columns.empty()) {
            for (const auto &c : m_columns)
                if (c->isVisible())
                    shown.push_back(c.get());
            return shown;
        }
        // No columns of the owner's: one per visible field, made again when the fields change.
        QStringList names;
        if (db::DataSet *ds = m_data->dataSet())
            for (const db::Field *f : ds->fields())
                if (f->isVisible())
                    names << f->fieldName();
        QStringList had;
        for (const auto &c : m_fieldColumns)
            had << c->fieldName();
        // The columns made earlier stay while the names and their order are the same, so a rebuild
        // does not throw them away.
        if (had != names) {
            m_fieldColumns.clear();
            for (const QString &n : std::as_const(names))
                m_fieldColumns.push_back(std::make_unique<GridColumn>(n));
        }
        for (const auto &c : m_fieldColumns)
            shown.push_back(c.get());
        return shown;
    });
    setModel(m_nodes.get());
    // Connected after setModel on purpose. Qt runs slots in the order of connection, so the view
    // has done its own reset, which forgets the expanded nodes, before restoreViewState opens them
    // again.
    connect(m_nodes.get(), &QAbstractItemModel::modelAboutToBeReset, this, &DBTreeList::saveViewState);
    connect(m_nodes.get(), &QAbstractItemModel::modelReset, this, &DBTreeList::restoreViewState);
    connect(m_data, &DataSetModel::currentRowChanged, this, &DBTreeList::selectDataSetRow);
    // Stores a width dragged by the user in its column. The flag keeps the column's change handler
    // from calling columnsChanged in return, and keeps widths set by applyColumnWidths from being
    // stored as if the user had chosen them. Columns made from the fields do not record a width.
    connect(header(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (m_syncingWidths || m_columns.empty() || logical < 0 || logical >= int(m_nodes->columns().size()))
            return;
        m_syncingWidths = true;
        m_nodes->columns()[size_t(logical)]->setWidth(size);
        m_syncingWidths = false;
    });
}

DBTreeList::~DBTreeList()
{
    // The view lets go of the model before the model and the columns it points at go.
    setModel(nullptr);
    m_nodes.reset();
}

db::DataSource *DBTreeList::dataSource() const { return m_data->dataSource(); }

void DBTreeList::setDataSource(db::DataSource *source)
{
    m_link->setDataSource(source);
    m_data->setDataSource(source);
}

db::DataSet *DBTreeList::dataSet() const { return m_data->dataSet(); }

void DBTreeList::setKeyField(const QString &name)
{
    m_keyField = name;
    m_nodes->setTreeFields(m_keyField, m_parentField);
}

void DBTreeList::setParentField(const QString &name)
{
    m_parentField = name;
    m_nodes->setTreeFields(m_keyField, m_parentField);
}

// The tree owns the column; the returned pointer holds until clearColumns or the end of the tree.
// Later changes to the column come back through the handler, except while a width is being passed
// between header and column.
GridColumn *DBTreeList::addColumn(const QString &fieldName)
{
    auto c = std::make_unique<GridColumn>(fieldName);
    c->setChangeHandler([this](GridColumn *) {
        if (!m_syncingWidths)
            columnsChanged();
    });
    m_columns.push_back(std::move(c));
    columnsChanged();
    return m_columns.back().get();
}

void DBTreeList::clearColumns()
{
    if (m_columns.empty())
        return;
    // The swap empties m_columns before the rebuild, so the column source already turns to the
    // fields, while the old columns live on until this method returns.
    std::vector<std::unique_ptr<GridColumn>> gone;
    gone.swap(m_columns);
    // The model lets go of the old columns before they are freed.
    m_nodes->rebuild();
}

GridColumn *DBTreeList::column(int index) const
{
    return index >= 0 && index < columnCount() ? m_columns[size_t(index)].get() : nullptr;
}

GridColumn *DBTreeList::columnByField(const QString &fieldName) const
{
    for (const auto &c : m_columns)
        if (c->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

// Names the columns the model shows now, which without columns of the owner's are those made from
// the fields.
QStringList DBTreeList::visibleColumns() const
{
    QStringList names;
    for (const GridColumn *c : m_nodes->columns())
        names << c->fieldName();
    return names;
}

// Compares pointers in order. If other columns are to be shown, the tree is rebuilt, and
// restoreViewState sets the widths on that path. If they are the same ones, refreshing the header
// and the widths is enough and the nodes stay untouched.
void DBTreeList::columnsChanged()
{
    std::vector<GridColumn *> shown;
    for (const auto &c : m_columns)
        if (c->isVisible())
            shown.push_back(c.get());
    if (shown != m_nodes->columns()) {
        m_nodes->rebuild();
        return;
    }
    m_nodes->columnsRestyled();
    applyColumnWidths();
    viewport()->update();
}

void DBTreeList::applyColumnWidths()
{
    // The flag is put back to what it was and not simply lowered, as a caller may already have
    // raised it.
    const bool was = m_syncingWidths;
    m_syncingWidths = true;
    const QFontMetrics fm = fontMetrics();
    const auto &shown = m_nodes->columns();
    for (int i = 0; i < int(shown.size()) && i < header()->count(); ++i) {
        const GridColumn *c = shown[size_t(i)];
        int width = c->width();
        // No width was set, so one is worked out. A field 10 characters wide, at 7 pixels each,
        // gives 10 * 7 + 12 = 82, held between 40 and 400. A caption that needs 100 with its
        // margin widens this to 100, but a caption never asks for more than 300.
        if (width <= 0) {
            const db::Field *f = m_data->fieldAt(m_nodes->sourceColumn(i));
            const int caption = fm.horizontalAdvance(c->effectiveCaption(f)) + 24;
            width = f ? std::clamp(f->displayWidth() * fm.averageCharWidth() + 12, 40, 400) : 100;
            width = std::max(width, std::min(caption, 300));
            // The first column also holds the branches.
            if (i == 0)
                width += 2 * indentation();
        }
        if (header()->sectionSize(i) != width)
            header()->resizeSection(i, width);
    }
    m_syncingWidths = was;
}

int DBTreeList::parentRow(int row) const
{
    const TreeShape &s = m_nodes->shape();
    return row >= 0 && row < s.size() ? s.parent[size_t(row)] : -1;
}

// A negative row gives the roots, a row past the end gives nothing.
std::vector<int> DBTreeList::childRows(int row) const
{
    const TreeShape &s = m_nodes->shape();
    if (row >= s.size())
        return {};
    return s.childrenOf(row < 0 ? -1 : row);
}

// Counts the steps up to the root, so a root is at 0, and so is a row out of range. The walk ends
// because buildShape has cut every loop.
int DBTreeList::level(int row) const
{
    int depth = 0;
    for (int p = parentRow(row); p >= 0; p = parentRow(p))
        ++depth;
    return depth;
}

QModelIndex DBTreeList::indexOfRow(int row, int column) const { return m_nodes->indexOfRow(row, column); }

int DBTreeList::rowOfIndex(const QModelIndex &index) const { return m_nodes->rowOf(index); }

bool DBTreeList::isRowExpanded(int row) const
{
    const QModelIndex i = indexOfRow(row);
    return i.isValid() && isExpanded(i);
}

void DBTreeList::fullExpand() { expandAll(); }

void DBTreeList::fullCollapse() { collapseAll(); }

// Runs just before a reset, while the old shape and the view's expanded state still match. Rows
// without a key cannot be found again and are left out, and so are leaves. The set starts afresh
// each time, so keys from earlier shapes are forgotten.
void DBTreeList::saveViewState()
{
    // Rows are known by their keys across a rebuild: their numbers may have changed.
    m_expandedKeys.clear();
    const TreeShape &s = m_nodes->shape();
    for (int r = 0; r < s.size(); ++r)
        if (!s.children[size_t(r)].empty() && !s.keys[size_t(r)].isEmpty() && isExpanded(indexOfRow(r)))
            m_expandedKeys.insert(s.keys[size_t(r)]);
}

// Runs after a reset, with the new row numbers. A key that has gone, or whose row has lost its
// children, is passed over.
void DBTreeList::restoreViewState()
{
    const TreeShape &s = m_nodes->shape();
    if (!m_expandedKeys.isEmpty())
        for (int r = 0; r < s.size(); ++r)
            if (!s.children[size_t(r)].empty() && m_expandedKeys.contains(s.keys[size_t(r)]))
                expand(indexOfRow(r));
    applyColumnWidths();
    db::DataSet *ds = dataSet();
    // The reset also dropped the current node, so it is taken again from the data set; -1 clears
    // the selection.
    selectDataSetRow(ds && ds->isActive() ? ds->currentRow() : -1);
}

// Moves the view to a row of the data set. The flag is up meanwhile, so currentChanged does not
// send the move back to where it came from.
void DBTreeList::selectDataSetRow(int row)
{
    if (m_syncingCurrent)
        return;
    const QModelIndex target = indexOfRow(row);
    m_syncingCurrent = true;
    // A row outside the tree, -1 included, clears the selection. A row that is already current and
    // selected is left as it is, so the view does not scroll for nothing.
    if (!target.isValid()) {
        selectionModel()->clear();
    } else if (rowOfIndex(currentIndex()) != row || !selectionModel()->isSelected(target)) {
        // A node under a closed parent cannot be seen, so its ancestors are opened first.
        for (QModelIndex p = target.parent(); p.isValid(); p = p.parent())
            expand(p);
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(target);
    }
    m_syncingCurrent = false;
}

// The opposite direction: a move in the view becomes the data set's current row. It stops when the
// move came from selectDataSetRow, when there is no open data set, or when the data set is already
// on that row.
void DBTreeList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    if (m_syncingCurrent)
        return;
    const int row = rowOfIndex(current);
    db::DataSet *ds = dataSet();
    if (row < 0 || !ds || !ds->isActive() || ds->currentRow() == row)
        return;
    if (!UiMessages::guard([&] { ds->setCurrentRow(row); })) {
        // The row being edited could not be left: the node goes back to it, once the view
        // has finished moving.
        QTimer::singleShot(0, this, [this] {
            // Asked for again here because the data set may have been closed or exchanged before
            // the timer fires.
            db::DataSet *d = dataSet();
            selectDataSetRow(d && d->isActive() ? d->currentRow() : -1);
        });
    }
}

} // namespace vireo::ui

/*
 * Presents the rows of a DataSetModel as a tree of groups, or as a flat list, sorted by the grid's
 * columns. rebuild() has RowArrangement order the row numbers and builds nodes from them; values
 * are still read from the source when data() is asked. The source's signals are worked into the
 * existing tree, and a full rearrangement follows later from the event loop. An index carries the
 * node that contains its row, not a node for the row itself; nearly everything here rests on that.
 */
#include "vireo/ui/GridTreeModel.h"

#include "vireo/db/DataSet.h"
#include "vireo/db/Field.h"
#include "vireo/ui/DataSetModel.h"
#include "vireo/ui/GridSummary.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace vireo::ui {

namespace {
// groupPath() joins by this character and groupIndexByPath() splits by it, so the two must agree.
const QChar kPathSeparator = QChar(0x1f);
}

// A node holds either groups or, at the innermost level, data set row numbers. A footer has no
// node; it is an extra row after the children. The two cached results are good as long as their
// stamp equals the model's counter: m_structure for the count, m_generation for the footer texts.
struct GridTreeModel::Node
{
    Node *parent = nullptr;
    int row = 0;        // position among the parent's groups
    int column = -1;    // grid column the group is made by
    int level = -1;     // -1: the root
    QString valueText;  // the group's value as shown
    bool identity = false; // the root showing the data set's own order
    std::vector<std::unique_ptr<Node>> groups;
    std::vector<int> rows; // data set rows of an innermost group (or of the root)
    mutable quint64 footerGeneration = ~quint64(0);
    mutable std::vector<QString> footer;
    mutable quint64 countStructure = ~quint64(0);
    mutable int count = 0; // data rows under the node
};

// Starts in the data set's own order and without columns; setColumns() supplies those.
GridTreeModel::GridTreeModel(DataSetModel *source, QObject *parent)
    : QAbstractItemModel(parent), m_source(source), m_root(std::make_unique<Node>())
{
    m_root->identity = true;
    connect(source, &QAbstractItemModel::modelReset, this, &GridTreeModel::onSourceReset);
    connect(source, &QAbstractItemModel::rowsInserted, this, &GridTreeModel::onSourceRowsInserted);
    connect(source, &QAbstractItemModel::rowsRemoved, this, &GridTreeModel::onSourceRowsRemoved);
    connect(source, &QAbstractItemModel::dataChanged, this, &GridTreeModel::onSourceDataChanged);
    connect(source, &DataSetModel::rowWritten, this, &GridTreeModel::onSourceRowWritten);
    // A rearrangement put off because a row was being edited is taken up again here once the state
    // changes.
    connect(source, &DataSetModel::dataSetStateChanged, this, [this] {
        if (m_dirty)
            scheduleRearrange();
    });
    resolveColumns();
}

// Defaulted here, where Node is complete; the unique_ptr to it couldn't be destroyed otherwise.
GridTreeModel::~GridTreeModel() = default;

// ---------------------------------------------------------------- set-up

void GridTreeModel::setColumns(const std::vector<GridColumn *> &columns)
{
    // Sort and group keys name columns by position, so they mean nothing for a new list and are
    // cleared with it.
    beginResetModel();
    m_columns = columns;
    m_groupKeys.clear();
    m_sortKeys.clear();
    m_root = std::make_unique<Node>();
    m_root->identity = true;
    m_whereValid = false;
    ++m_structure;
    resolveColumns();
    endResetModel();
    emit rearranged();
}

// Maps each grid column to the source column of its field. A negative number marks a column
// without one; it shows no values and takes no part in sorting or grouping.
void GridTreeModel::resolveColumns()
{
    m_sourceColumns.assign(m_columns.size(), -1);
    if (!m_source)
        return;
    for (size_t c = 0; c < m_columns.size(); ++c)
        m_sourceColumns[c] = m_source->columnOf(m_columns[c]->fieldName());
}

int GridTreeModel::columnOfField(const QString &fieldName) const
{
    for (size_t c = 0; c < m_columns.size(); ++c)
        if (m_columns[c]->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(c);
    return -1;
}

int GridTreeModel::sourceColumn(int column) const
{
    return column >= 0 && column < int(m_sourceColumns.size()) ? m_sourceColumns[size_t(column)] : -1;
}

void GridTreeModel::setArrangement(const std::vector<RowArrangement::SortKey> &groupKeys,
                                   const std::vector<RowArrangement::SortKey> &sortKeys)
{
    m_groupKeys = groupKeys;
    m_sortKeys = sortKeys;
    rebuild();
}

// Turning footers on or off changes the row count of every group, hence the reset; the groups and
// their rows stay as they are.
void GridTreeModel::setGroupFooters(bool on)
{
    if (on == m_groupFooters)
        return;
    beginResetModel();
    m_groupFooters = on;
    m_whereValid = false;
    ++m_structure;
    endResetModel();
    emit rearranged();
}

void GridTreeModel::columnChanged(int column)
{
    if (column < 0 || column >= int(m_columns.size()))
        return;
    // Makes the cached footer texts stale, since the column's format or summary may be different
    // now.
    ++m_generation;
    emit headerDataChanged(Qt::Horizontal, column, column);
    // Group nodes keep their value as shown text, and the first or last summary makes the footer
    // rows appear or vanish. Repainting isn't enough for that.
    if (isGrouped()) {
        rebuild();
        return;
    }
    const int rows = rowCount();
    if (rows > 0)
        emit dataChanged(index(0, column), index(rows - 1, column));
}

// ---------------------------------------------------------------- arranging

void GridTreeModel::rearrange()
{
    if (m_dirty)
        rebuild();
}

// Gathers several changes into one rebuild: further calls before the timer fires just leave
// m_dirty set. Running from the event loop also lets the source finish its current signal first.
void GridTreeModel::scheduleRearrange()
{
    m_dirty = true;
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        // Not while a row is typed in: it would jump away under the user's hands.
        db::DataSet *ds = m_source ? m_source->dataSet() : nullptr;
        if (m_dirty && !(ds && ds->isEditing()))
            rebuild();
    });
}

// Builds the tree anew within a model reset. Nodes and indexes from before are invalid afterwards;
// rearranged() is emitted after the reset, when the new tree can be queried.
void GridTreeModel::rebuild()
{
    // Fetching below makes the source report inserted rows. The handlers must ignore those, as the
    // new tree takes in all rows anyway.
    m_rebuilding = true;
    beginResetModel();
    resolveColumns();
    m_root = std::make_unique<Node>();
    m_whereValid = false;
    ++m_structure;
    ++m_generation;

    // The same keys twice: by grid column for the nodes, by source column for the sorting. Both
    // are filled together, so a group's level fits either list.
    std::vector<RowArrangement::SortKey> groups, sorts, groupsBySource, sortsBySource;
    for (const auto &k : m_groupKeys)
        if (sourceColumn(k.column) >= 0) {
            groups.push_back(k);
            groupsBySource.push_back({sourceColumn(k.column), k.order});
        }
    for (const auto &k : m_sortKeys)
        if (sourceColumn(k.column) >= 0) {
            sorts.push_back(k);
            sortsBySource.push_back({sourceColumn(k.column), k.order});
        }

    // Nothing to arrange by: the root stands for the source's rows directly and stores no numbers.
    if (!m_source || (groups.empty() && sorts.empty())) {
        m_root->identity = true;
    } else {
        // Sorting and grouping need all rows; those fetched later would otherwise be missing from
        // their groups.
        while (m_source->canFetchMore(QModelIndex()))
            m_source->fetchMore(QModelIndex());
        RowArrangement arrangement;
        arrangement.arrange(m_source->rowCount(), groupsBySource, sortsBySource,
                            [this](int row, int column) { return m_source->valueAt(row, column); });
        if (groups.empty()) {
            m_root->rows = arrangement.rows();
        } else {
            int at = 0;
            for (const RowArrangement::Group &g : arrangement.groups()) {
                auto child = std::make_unique<Node>();
                child->parent = m_root.get();
                child->row = at++;
                buildNode(child.get(), g, arrangement.rows(), groups);
                m_root->groups.push_back(std::move(child));
            }
        }
    }
    m_dirty = false;
    endResetModel();
    m_rebuilding = false;
    emit rearranged();
}

// Fills a node from its group, which is a range of the sorted row order. The node's level selects
// the key, and so the column, it is grouped by.
void GridTreeModel::buildNode(Node *node, const RowArrangement::Group &group, const std::vector<int> &order,
                              const std::vector<RowArrangement::SortKey> &groups)
{
    node->column = groups[size_t(group.level)].column;
    node->level = group.level;
    // The text of the first row stands for the whole group.
    const int first = order[size_t(group.first)];
    const int sc = sourceColumn(node->column);
    if (sc >= 0) {
        const GridColumn *col = m_columns[size_t(node->column)];
        node->valueText = col->cellText(m_source->fieldAt(sc), m_source->valueAt(first, sc), m_source->textAt(first, sc));
    }
    if (group.children.empty()) {
        // With first 4 and count 3, the node takes entries 4 to 6 of the order.
        node->rows.assign(order.begin() + group.first, order.begin() + group.first + group.count);
        return;
    }
    int at = 0;
    for (const RowArrangement::Group &g : group.children) {
        auto child = std::make_unique<Node>();
        child->parent = node;
        child->row = at++;
        buildNode(child.get(), g, order, groups);
        node->groups.push_back(std::move(child));
    }
}

// ---------------------------------------------------------------- structure

GridTreeModel::Node *GridTreeModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : nullptr;
}

// The node of the group shown at this index; null for a data row, a footer or an invalid index.
GridTreeModel::Node *GridTreeModel::groupNode(const QModelIndex &index) const
{
    Node *p = nodeOf(index);
    if (!p || index.row() < 0 || index.row() >= int(p->groups.size()))
        return nullptr;
    return p->groups[size_t(index.row())].get();
}

int GridTreeModel::dataCount(const Node *node) const
{
    if (node->identity)
        return m_source ? m_source->rowCount() : 0;
    return int(node->rows.size());
}

bool GridTreeModel::anySummary() const
{
    return std::any_of(m_columns.begin(), m_columns.end(), [](const GridColumn *c) { return c->summary() != SummaryKind::None; });
}

// The root has no footer, so an ungrouped grid shows none here.
bool GridTreeModel::hasFooter(const Node *node) const
{
    return m_groupFooters && node != m_root.get() && anySummary();
}

int GridTreeModel::childCount(const Node *node) const
{
    const int children = node->groups.empty() ? dataCount(node) : int(node->groups.size());
    return children + (hasFooter(node) ? 1 : 0);
}

// A node's index is its place in its parent, so it carries the parent's pointer. The root has no
// index of its own.
QModelIndex GridTreeModel::indexOfNode(const Node *node) const
{
    if (!node || node == m_root.get())
        return QModelIndex();
    return createIndex(node->row, 0, node->parent);
}

QModelIndex GridTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return QModelIndex();
    // A data row or footer as parent has no node, so it gets no children.
    const Node *n = parent.isValid() ? groupNode(parent) : m_root.get();
    if (!n || row >= childCount(n))
        return QModelIndex();
    return createIndex(row, column, const_cast<Node *>(n));
}

QModelIndex GridTreeModel::parent(const QModelIndex &child) const
{
    const Node *p = nodeOf(child);
    if (!p || p == m_root.get())
        return QModelIndex();
    // Children belong to column 0 of their group, whatever column the child itself has.
    return createIndex(p->row, 0, p->parent);
}

int GridTreeModel::rowCount(const QModelIndex &parent) const
{
    // By the same convention, the other columns have no children.
    if (parent.column() > 0)
        return 0;
    const Node *n = parent.isValid() ? groupNode(parent) : m_root.get();
    return n ? childCount(n) : 0;
}

int GridTreeModel::columnCount(const QModelIndex &) const { return int(m_columns.size()); }

bool GridTreeModel::hasChildren(const QModelIndex &parent) const { return rowCount(parent) > 0; }

// Tells the kind by position: groups or data rows come first, and a row after them is the footer.
// An invalid index comes out as Data, so callers have to rule it out themselves.
GridTreeModel::RowKind GridTreeModel::rowKind(const QModelIndex &index) const
{
    const Node *p = nodeOf(index);
    if (!p)
        return RowKind::Data;
    if (!p->groups.empty())
        return index.row() < int(p->groups.size()) ? RowKind::Group : RowKind::Footer;
    return index.row() < dataCount(p) ? RowKind::Data : RowKind::Footer;
}

int GridTreeModel::sourceRow(const QModelIndex &index) const
{
    const Node *p = nodeOf(index);
    if (!p || rowKind(index) != RowKind::Data)
        return -1;
    return p->identity ? index.row() : p->rows[size_t(index.row())];
}

// Builds the reverse map from source row to innermost group and position there, which spares a
// search through the tree for every lookup. Rows that aren't in the tree keep a null node.
void GridTreeModel::buildWhere() const
{
    m_where.assign(size_t(m_source ? m_source->rowCount() : 0), {nullptr, -1});
    std::function<void(const Node *)> walk = [&](const Node *n) {
        if (!n->groups.empty()) {
            for (const auto &c : n->groups)
                walk(c.get());
            return;
        }
        for (size_t i = 0; i < n->rows.size(); ++i) {
            const int r = n->rows[i];
            // During a change the tree can hold numbers the source doesn't have; those are passed
            // over.
            if (r >= 0 && r < int(m_where.size()))
                m_where[size_t(r)] = {n, int(i)};
        }
    };
    walk(m_root.get());
    m_whereValid = true;
}

// Finds where a source row is shown; node stays null if it isn't. In the data set's own order the
// row number is the position. Otherwise the map is used and built on demand, so whoever changes
// rows or nodes has to clear m_whereValid.
void GridTreeModel::locate(int sourceRow, Node *&node, int &pos) const
{
    node = nullptr;
    pos = -1;
    if (m_root->identity) {
        if (sourceRow >= 0 && sourceRow < dataCount(m_root.get())) {
            node = m_root.get();
            pos = sourceRow;
        }
        return;
    }
    if (!m_whereValid)
        buildWhere();
    if (sourceRow < 0 || sourceRow >= int(m_where.size()))
        return;
    node = const_cast<Node *>(m_where[size_t(sourceRow)].first);
    pos = m_where[size_t(sourceRow)].second;
}

QModelIndex GridTreeModel::indexOfSourceRow(int sourceRow, int column) const
{
    Node *n = nullptr;
    int pos = -1;
    locate(sourceRow, n, pos);
    if (!n || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(pos, column, n);
}

void GridTreeModel::collectRows(const Node *node, std::vector<int> &out) const
{
    if (node->identity) {
        const int n = dataCount(node);
        for (int i = 0; i < n; ++i)
            out.push_back(i);
        return;
    }
    if (node->groups.empty()) {
        out.insert(out.end(), node->rows.begin(), node->rows.end());
        return;
    }
    for (const auto &c : node->groups)
        collectRows(c.get(), out);
}

// Rows come in the order shown. An invalid index means all rows; a data row or footer gives none.
std::vector<int> GridTreeModel::sourceRowsUnder(const QModelIndex &group) const
{
    std::vector<int> out;
    const Node *n = group.isValid() ? groupNode(group) : m_root.get();
    if (n)
        collectRows(n, out);
    return out;
}

// Adds up the data rows of all levels below, recursively, and keeps the sum until m_structure
// moves on. Groups with 3 and 4 rows make 7 for their parent.
int GridTreeModel::rowsUnder(const Node *node) const
{
    if (node->countStructure != m_structure) {
        if (node->identity)
            node->count = dataCount(node);
        else if (node->groups.empty())
            node->count = int(node->rows.size());
        else {
            node->count = 0;
            for (const auto &c : node->groups)
                node->count += rowsUnder(c.get());
        }
        node->countStructure = m_structure;
    }
    return node->count;
}

// Follows the first group at each level down to its first row; -1 if there is none.
int GridTreeModel::firstSourceRowOf(const Node *node) const
{
    while (node && !node->groups.empty())
        node = node->groups.front().get();
    if (!node)
        return -1;
    if (node->identity)
        return dataCount(node) > 0 ? 0 : -1;
    return node->rows.empty() ? -1 : node->rows.front();
}

// Names a group by the fields and shown values from the top level down to it. As text, it outlives
// a rebuild, which an index doesn't. Empty for anything but a group.
QString GridTreeModel::groupPath(const QModelIndex &group) const
{
    QStringList parts;
    for (const Node *n = groupNode(group); n && n != m_root.get(); n = n->parent) {
        const QString field = n->column >= 0 ? m_columns[size_t(n->column)]->fieldName() : QString();
        parts.prepend(field + u'=' + n->valueText);
    }
    return parts.join(kPathSeparator);
}

// Descends one level per part of the path. If a part no longer matches, for example since the
// value changed or the grouping is different, the result is invalid. An empty path finds nothing,
// as every part has a "=".
QModelIndex GridTreeModel::groupIndexByPath(const QString &path) const
{
    const Node *n = m_root.get();
    QModelIndex found;
    for (const QString &part : path.split(kPathSeparator)) {
        const Node *next = nullptr;
        for (const auto &c : n->groups) {
            const QString field = c->column >= 0 ? m_columns[size_t(c->column)]->fieldName() : QString();
            if (field + u'=' + c->valueText == part) {
                next = c.get();
                break;
            }
        }
        if (!next)
            return QModelIndex();
        n = next;
        found = indexOfNode(n);
    }
    return found;
}

// Visits each row, groups before their contents and footers included, with an index of column 0.
// The visitor must not change the tree, since the walk holds indexes and row counts.
void GridTreeModel::visit(const std::function<void(const QModelIndex &index)> &visitor) const
{
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        const int rows = rowCount(parent);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex i = index(r, 0, parent);
            visitor(i);
            if (rowKind(i) == RowKind::Group)
                walk(i);
        }
    };
    walk(QModelIndex());
}

// ---------------------------------------------------------------- texts

QString GridTreeModel::groupTextOf(const Node *node) const
{
    if (node->column < 0)
        return node->valueText;
    const GridColumn *col = m_columns[size_t(node->column)];
    const int sc = sourceColumn(node->column);
    // Gives, for example, "Country : France (12)", where 12 counts the data rows on all levels
    // below.
    return u"%1 : %2 (%3)"_s
        .arg(col->effectiveCaption(sc >= 0 ? m_source->fieldAt(sc) : nullptr), node->valueText)
        .arg(rowsUnder(node));
}

// Empty if the column has no summary or no field in the source.
QString GridTreeModel::summaryText(int column, const std::vector<int> &sourceRows) const
{
    if (column < 0 || column >= int(m_columns.size()))
        return QString();
    const GridColumn *col = m_columns[size_t(column)];
    const int sc = sourceColumn(column);
    if (col->summary() == SummaryKind::None || sc < 0)
        return QString();
    const db::Value v = GridSummary::compute(col->summary(), int(sourceRows.size()), [&](int i) {
        return m_source->valueAt(sourceRows[size_t(i)], sc);
    });
    return col->summaryText(m_source->fieldAt(sc), v);
}

QString GridTreeModel::footerTextOf(const Node *node, int column) const
{
    // The first request works out all columns at once, so the rows are gathered a single time.
    // Changes to values or columns must raise m_generation, or the old texts stay.
    if (node->footerGeneration != m_generation) {
        std::vector<int> rows;
        collectRows(node, rows);
        node->footer.assign(m_columns.size(), QString());
        for (size_t c = 0; c < m_columns.size(); ++c)
            node->footer[c] = summaryText(int(c), rows);
        node->footerGeneration = m_generation;
    }
    return column >= 0 && column < int(node->footer.size()) ? node->footer[size_t(column)] : QString();
}

// Answers the model's own roles first, for any kind of row, then the display roles by kind.
QVariant GridTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_source)
        return QVariant();
    const Node *p = nodeOf(index);
    const RowKind kind = rowKind(index);
    switch (role) {
    case RowKindRole: return int(kind);
    case SourceRowRole: return sourceRow(index);
    // The level belongs to the containing node and the root has -1. A top-level group therefore
    // gives 0, and a data row inside it 1.
    case GroupLevelRole: return p->level + 1;
    case GroupCountRole: return kind == RowKind::Group ? QVariant(rowsUnder(groupNode(index))) : QVariant();
    default: break;
    }
    const int column = index.column();
    if (kind == RowKind::Group) {
        // A group has one text for the whole row, given at column 0.
        if (role == Qt::DisplayRole && column == 0)
            return groupTextOf(groupNode(index));
        return QVariant();
    }
    if (kind == RowKind::Footer) {
        if (role == Qt::DisplayRole)
            return footerTextOf(p, column);
        if (role == Qt::TextAlignmentRole && column < int(m_columns.size())) {
            const int sc = sourceColumn(column);
            return int(m_columns[size_t(column)]->effectiveAlignment(sc >= 0 ? m_source->fieldAt(sc) : nullptr));
        }
        return QVariant();
    }
    const int row = p->identity ? index.row() : p->rows[size_t(index.row())];
    const int sc = sourceColumn(column);
    if (sc < 0)
        return QVariant();
    const GridColumn *col = m_columns[size_t(column)];
    db::Field *field = m_source->fieldAt(sc);
    switch (role) {
    case Qt::DisplayRole: return col->cellText(field, m_source->valueAt(row, sc), m_source->textAt(row, sc));
    case Qt::EditRole:
        // A pick list edits the stored value rather than the text the source offers for editing.
        if (col->editor() == ColumnEditor::PickList)
            return m_source->valueAt(row, sc).toString();
        return m_source->data(m_source->index(row, sc), Qt::EditRole);
    case Qt::TextAlignmentRole: return int(col->effectiveAlignment(field));
    case DataSetModel::ValueRole: return m_source->valueAt(row, sc);
    default: return QVariant();
    }
}

QVariant GridTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return QAbstractItemModel::headerData(section, orientation, role);
    const int sc = sourceColumn(section);
    db::Field *field = sc >= 0 && m_source ? m_source->fieldAt(sc) : nullptr;
    if (role == Qt::DisplayRole)
        return m_columns[size_t(section)]->effectiveCaption(field);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant();
}

Qt::ItemFlags GridTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    switch (rowKind(index)) {
    case RowKind::Group: return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    case RowKind::Footer: return Qt::ItemIsEnabled;
    case RowKind::Data: break;
    }
    // A cell can be edited if its column has a field and isn't read-only, and the source allows it
    // too.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int sc = sourceColumn(index.column());
    if (sc < 0 || m_columns[size_t(index.column())]->isReadOnly())
        return f;
    if (m_source->flags(m_source->index(sourceRow(index), sc)) & Qt::ItemIsEditable)
        f |= Qt::ItemIsEditable;
    return f;
}

// Passes the text on to the source and emits nothing itself; a dataChanged of the source comes
// back through onSourceDataChanged(). An invalid index passes the check of the kind, but its
// column -1 has no source column.
bool GridTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || rowKind(index) != RowKind::Data)
        return false;
    const int sc = sourceColumn(index.column());
    return sc >= 0 && m_source->writeText(sourceRow(index), sc, value.toString());
}

// Rows are fetched bit by bit just in the data set's own order; for any other arrangement
// rebuild() has fetched them all.
bool GridTreeModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_root->identity && m_source && m_source->canFetchMore(QModelIndex());
}

void GridTreeModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        m_source->fetchMore(QModelIndex());
}

// ---------------------------------------------------------------- changes of the data set

void GridTreeModel::onSourceReset()
{
    rebuild();
}

// Renumbers the tree after a change in the source. With two rows inserted at 3, from is 3 and
// delta 2: old row 3 becomes 5. Positions within the groups stay, so no signals to the view are
// needed.
void GridTreeModel::shiftRows(int from, int delta)
{
    std::function<void(Node *)> walk = [&](Node *n) {
        for (int &r : n->rows)
            if (r >= from)
                r += delta;
        for (auto &c : n->groups)
            walk(c.get());
    };
    walk(m_root.get());
    m_whereValid = false;
    ++m_structure;
}

// The last innermost group, or the root itself if there are no groups.
GridTreeModel::Node *GridTreeModel::lastLeaf() const
{
    Node *n = m_root.get();
    while (!n->groups.empty())
        n = n->groups.back().get();
    return n;
}

// Refreshes the texts of a node and of the groups above it, because their counts and summaries
// cover its rows. The counter goes up first, so a view that asks during the signal gets new
// footers.
void GridTreeModel::touchAncestors(const Node *node)
{
    ++m_generation;
    const int last = columnCount() - 1;
    if (last < 0)
        return;
    for (const Node *n = node; n && n != m_root.get(); n = n->parent) {
        const QModelIndex i = indexOfNode(n);
        emit dataChanged(i, i.siblingAtColumn(last));
        if (hasFooter(n)) {
            const int f = childCount(n) - 1;
            emit dataChanged(index(f, 0, i), index(f, last, i));
        }
    }
}

// Puts new rows into the tree at a provisional place, so they show at once; sorting them in is
// left to the scheduled rearrangement.
void GridTreeModel::onSourceRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (m_rebuilding || parent.isValid())
        return;
    if (m_root->identity) {
        beginInsertRows(QModelIndex(), first, last);
        ++m_structure;
        endInsertRows();
        return;
    }
    const int count = last - first + 1;
    // The old numbers must make room first, or the new ones would occur twice and the lookup below
    // would find the wrong row.
    shiftRows(first, count);
    // New rows go where the row after them is shown, or at the end.
    Node *node = nullptr;
    int pos = -1;
    // Rows 3 and 4 inserted: the former row 3 is now 5, and the new ones go in front of it.
    locate(last + 1, node, pos);
    if (!node) {
        node = lastLeaf();
        pos = int(node->rows.size());
    }
    beginInsertRows(indexOfNode(node), pos, pos + count - 1);
    for (int r = first; r <= last; ++r)
        node->rows.insert(node->rows.begin() + pos + (r - first), r);
    m_whereValid = false;
    ++m_structure;
    endInsertRows();
    touchAncestors(node);
    db::DataSet *ds = m_source->dataSet();
    // A row being inserted by the user stays where it is; onSourceRowWritten() schedules the move
    // once it is written.
    if (!(ds && ds->state() == db::DataSetState::Insert))
        scheduleRearrange();
}

// Removes a group that has become empty and, going up, each parent emptied by that. At the first
// node that remains, counts and footers are refreshed.
void GridTreeModel::removeEmptyGroups(Node *node)
{
    while (node && node != m_root.get() && node->groups.empty() && node->rows.empty()) {
        // Read before the erase, which destroys the node.
        Node *p = node->parent;
        const int at = node->row;
        beginRemoveRows(indexOfNode(p), at, at);
        p->groups.erase(p->groups.begin() + at);
        // Indexes are made from these row numbers, so the groups behind must move up before the
        // removal is announced as done.
        for (size_t i = size_t(at); i < p->groups.size(); ++i)
            p->groups[i]->row = int(i);
        m_whereValid = false;
        ++m_structure;
        endRemoveRows();
        node = p;
    }
    if (node)
        touchAncestors(node);
}

void GridTreeModel::onSourceRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (m_rebuilding || parent.isValid())
        return;
    if (m_root->identity) {
        beginRemoveRows(QModelIndex(), first, last);
        ++m_structure;
        endRemoveRows();
        return;
    }
    // The rows are gone from the data set; their numbers are still in the tree.
    for (int r = last; r >= first; --r) {
        m_whereValid = false;
        Node *node = nullptr;
        int pos = -1;
        // Searches the tree itself: the map is sized by the source's present row count and may not
        // reach the old numbers.
        std::function<bool(Node *)> find = [&](Node *n) {
            for (size_t i = 0; i < n->rows.size(); ++i)
                if (n->rows[i] == r) {
                    node = n;
                    pos = int(i);
                    return true;
                }
            for (auto &c : n->groups)
                if (find(c.get()))
                    return true;
            return false;
        };
        if (!find(m_root.get()))
            continue;
        beginRemoveRows(indexOfNode(node), pos, pos);
        node->rows.erase(node->rows.begin() + pos);
        ++m_structure;
        endRemoveRows();
        removeEmptyGroups(node);
    }
    // Done after the loop, so that the numbers searched for stay valid until then. With rows 3 and
    // 4 removed, 5 becomes 3. The order of the rest is unchanged and needs no rearranging.
    shiftRows(last + 1, -(last - first + 1));
}

void GridTreeModel::onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (m_rebuilding || !topLeft.isValid())
        return;
    const int last = columnCount() - 1;
    if (last < 0)
        return;
    ++m_generation;
    if (m_root->identity) {
        // Reports all columns, since grid and source columns needn't have the same positions.
        emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), last));
        return;
    }
    // Neighbouring source rows may lie in different groups, so each is reported on its own, along
    // with the groups above it. Rows stay in place here, even if a sort value has changed.
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const QModelIndex i = indexOfSourceRow(r);
        if (!i.isValid())
            continue;
        emit dataChanged(i, i.siblingAtColumn(last));
        touchAncestors(nodeOf(i));
    }
}

// A written row may belong elsewhere now. In the data set's own order there is nothing to move.
void GridTreeModel::onSourceRowWritten(int)
{
    if (isArranged())
        scheduleRearrange();
}

} // namespace vireo::ui

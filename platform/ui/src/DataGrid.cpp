/*
 * Joins a data set to a tree view and keeps the two in step in both directions. Records reach the
 * screen through DataSetModel and then GridTreeModel, which adds group and footer rows, while
 * GridArrangement holds the columns, sort and groups. Changes to the arrangement come back as
 * signals, and applyArrangement() then brings the header, tree, group panel and footer up to date.
 * Row moves go from view to data set in onCurrentChanged() and back in onDataSetRowChanged(). The
 * m_syncing flag marks changes the grid makes itself, so their signals are not taken for user
 * actions, and m_settingUp silences column changes while a layout is applied.
 */
#include "vireo/ui/DataGrid.h"

#include "vireo/ui/FieldDataLink.h"

#include "ColumnChooser.h"
#include "GridArrangement.h"
#include "GridDelegate.h"
#include "GridFooter.h"
#include "GridHeader.h"
#include "GridView.h"
#include "GroupPanel.h"
#include "vireo/db/DataSet.h"
#include "vireo/db/DataSource.h"
#include "vireo/db/Field.h"
#include "vireo/os/IniDocument.h"
#include "vireo/os/IniFile.h"
#include "vireo/ui/DataSetModel.h"
#include "vireo/ui/GridTreeModel.h"
#include "vireo/ui/UiMessages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vireo::ui {

namespace {
// Used by deleteSelection() when m_deleteConfirmation is empty.
const QString kDefaultDeleteConfirmation = u"Confirma exclusão do registro?"_s;
}

// Construction order matters: the tree wraps the model, the header needs the view, and the view
// needs both before signals are connected. setOptions() comes last because it touches nearly every
// part built here.
DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent), m_link(new FieldDataLink(this)), m_arrangement(new GridArrangement(this))
{
    m_model = new DataSetModel(this);
    m_tree = new GridTreeModel(m_model, this);
    m_groupPanel = new GroupPanel(this);
    m_view = new GridView(this);
    m_header = new GridHeader(this, m_view);
    m_view->setHeader(m_header);
    m_view->setModel(m_tree);
    // The tree view ties clickable headers to its own sorting, which the grid does not use.
    m_header->setSectionsClickable(true);
    m_header->setSortIndicatorShown(false);
    m_view->setItemDelegate(new GridDelegate(this));
    m_footer = new GridFooter(this);
    m_chooser = new ColumnChooser(this);
    m_chooser->setWindowTitle(u"Seletor de campos"_s);
    m_chooser->setHeadersCaption(u"Campos"_s);
    m_groupPanel->setPrompt(u"Arraste o cabeçalho de uma coluna para agrupar por esta coluna."_s);

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_groupPanel);
    box->addWidget(m_view, 1);
    box->addWidget(m_footer);
    // Focus given to the grid lands on the view, which is also where eventFilter() listens for
    // keys.
    setFocusProxy(m_view);

    m_view->installEventFilter(this);
    // setModel() creates the selection model, so this connection has to come after it. Setting
    // another model on the view later would leave the connection on the old selection model.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { onCurrentChanged(current); });
    connect(m_model, &DataSetModel::currentRowChanged, this, &DataGrid::onDataSetRowChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::onDataSetOpened);
    // Expanded groups and selected rows are read before the reset, while the old indexes still
    // mean something; restoreViewState() finds them again in the rearranged tree.
    connect(m_tree, &QAbstractItemModel::modelAboutToBeReset, this, &DataGrid::saveViewState);
    connect(m_tree, &GridTreeModel::rearranged, this, &DataGrid::restoreViewState);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_tree, signal, m_footer, [this] { m_footer->invalidate(); });
    connect(m_tree, &QAbstractItemModel::dataChanged, m_footer, [this] { m_footer->invalidate(); });
    connect(m_tree, &QAbstractItemModel::modelReset, m_footer, [this] { m_footer->invalidate(); });
    // A section dragged by the user is stored without the tree indent that applyColumnToHeader()
    // adds back. With one group and an indentation of 16 the indent is 32, so a section of 152 is
    // stored as 120. The floor of 1 matters because 0 would turn the column back to automatic
    // width.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (m_syncing || logical < 0 || logical >= columnCount())
            return;
        m_syncing = true;
        column(logical)->setWidth(std::max(1, size - groupIndent(logical)));
        m_syncing = false;
        m_footer->update();
    });
    connect(m_header, &QHeaderView::sectionMoved, m_footer, [this] { m_footer->update(); });
    connect(m_chooser, &ColumnChooser::visibilityChanged, this, &DataGrid::columnChooserVisibilityChanged);
    connect(m_view, &GridView::scrolledSideways, m_footer, qOverload<>(&QWidget::update));
    connect(m_view, &GridView::dataRowDoubleClicked, this, &DataGrid::rowDoubleClicked);
    connect(m_arrangement, &GridArrangement::columnChanged, this, &DataGrid::columnChanged);
    connect(m_arrangement, &GridArrangement::sortingChanged, this, [this] {
        applyArrangement();
        emit sortingChanged();
    });
    connect(m_arrangement, &GridArrangement::groupOrderChanged, this, [this] {
        applyArrangement();
        emit groupingChanged();
    });
    // The grouped column's section is hidden or shown first, then the rows are rebuilt. Expanding
    // has to wait until after that, since expandAll() works on the rows the tree holds at that
    // moment.
    connect(m_arrangement, &GridArrangement::groupingChanged, this, [this](const QString &fieldName) {
        applyColumnToHeader(m_arrangement->logicalOf(fieldName));
        applyArrangement();
        if (m_options.autoExpandGroups)
            m_view->expandAll();
        refreshChooser();
        emit groupingChanged();
    });
    setOptions(m_options);
}

DataGrid::~DataGrid()
{
    // The models outlive the view's teardown otherwise; the columns they point at go with us.
    m_view->setModel(nullptr);
}

// ---------------------------------------------------------------- data source

db::DataSource *DataGrid::dataSource() const { return m_source; }

// Null when there is no source, so callers test the result before each use.
db::DataSet *DataGrid::dataSet() const { return m_source ? m_source->dataSet() : nullptr; }

void DataGrid::setDataSource(db::DataSource *source)
{
    m_source = source;
    m_link->setDataSource(source);
    m_model->setDataSource(source);
}

// Runs on each reset of the model, so a reset with a closed data set has to be turned away here.
// Default columns are made only when the grid has none.
void DataGrid::onDataSetOpened()
{
    db::DataSet *ds = dataSet();
    if (!ds || !ds->isActive())
        return;
    if (m_arrangement->columnCount() == 0) {
        // An owner that sets its columns after the source is set gets only those.
        if (isVisible())
            createDefaultColumns();
        return;
    }
    // Columns without a width of their own take the field's, known now.
    for (int i = 0; i < columnCount(); ++i)
        if (column(i)->width() == 0)
            applyColumnToHeader(i);
    // The fetch waits for the event loop, so it does not run inside the reset signal that led
    // here. By then the data set may have been closed or replaced, which is why it is looked up
    // and tested again. Using the grid as context drops the call if the grid is destroyed first.
    if (m_options.loadAllRows && !ds->isAllFetched())
        QTimer::singleShot(0, this, [this] {
            if (db::DataSet *d = dataSet(); d && d->isActive())
                UiMessages::guard([d] { d->fetchAll(); });
        });
}

void DataGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Catches the data set that was opened while the grid was hidden, when onDataSetOpened() left
    // the columns alone.
    if (m_arrangement->columnCount() == 0)
        if (db::DataSet *ds = dataSet(); ds && ds->isActive())
            createDefaultColumns();
}

// Pushes to the parts only the options they hold themselves. Others, such as inserting, deleting,
// confirmDelete and cancelOnExit, are read from m_options when needed. Turning on loadAllRows has
// no effect until the next model reset.
void DataGrid::setOptions(const Options &options)
{
    m_options = options;
    m_groupPanel->setVisible(options.groupPanel);
    m_footer->setVisible(options.footer);
    m_tree->setGroupFooters(options.groupFooters);
    m_view->setSelectionBehavior(options.rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    m_view->setSelectionMode(options.multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    m_model->setEditable(options.editing);
    m_view->setEditTriggers(options.editing ? (QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                               | QAbstractItemView::AnyKeyPressed)
                                            : QAbstractItemView::NoEditTriggers);
    m_header->setSectionResizeMode(options.columnSizing ? QHeaderView::Interactive : QHeaderView::Fixed);
}

// ---------------------------------------------------------------- columns

GridColumn *DataGrid::addColumn(const QString &fieldName)
{
    // Adding a field twice hands back the column already there, with its settings untouched.
    if (GridColumn *existing = columnByField(fieldName))
        return existing;
    GridColumn *col = m_arrangement->addColumn(fieldName);
    syncColumns();
    return col;
}

void DataGrid::createDefaultColumns()
{
    db::DataSet *ds = dataSet();
    if (!ds)
        return;
    // Columns are added straight to the arrangement so that syncColumns() runs once at the end,
    // not once per field as it would through addColumn().
    for (db::Field *f : ds->fields())
        if (f->isVisible())
            m_arrangement->addColumn(f->fieldName());
    syncColumns();
}

void DataGrid::clearColumns()
{
    // The models drop their pointers before the columns go.
    m_tree->setColumns({});
    m_arrangement->clearColumns();
    syncColumns();
}

// Called after columns are added or cleared. The tree gets the columns first because the header
// takes its sections from the tree, and applyColumnToHeader() ignores an index that has no section
// yet.
void DataGrid::syncColumns()
{
    m_tree->setColumns(m_arrangement->columns());
    for (int i = 0; i < columnCount(); ++i)
        applyColumnToHeader(i);
    applyArrangement();
    refreshChooser();
    notifyColumnsChanged();
}

int DataGrid::columnCount() const { return m_arrangement->columnCount(); }

GridColumn *DataGrid::column(int index) const { return m_arrangement->column(index); }

GridColumn *DataGrid::columnByField(const QString &fieldName) const { return m_arrangement->columnByField(fieldName); }

int DataGrid::logicalOf(const QString &fieldName) const { return m_arrangement->logicalOf(fieldName); }

void DataGrid::columnChanged(GridColumn *column)
{
    // Nothing to do while applyLayout() is setting columns, as it refreshes everything at the end,
    // or when the grid itself wrote the property, as after a header drag.
    if (m_settingUp || m_syncing)
        return;
    const int l = logicalOf(column->fieldName());
    if (l < 0)
        return;
    applyColumnToHeader(l);
    m_tree->columnChanged(l);
    refreshChooser();
    m_footer->invalidate();
    notifyColumnsChanged();
}

// Sets one section's visibility and width from its column. The width is the column's own if above
// 0, otherwise it is measured from the field, caption and pick list; the tree indent is added in
// both cases.
void DataGrid::applyColumnToHeader(int index)
{
    GridColumn *c = column(index);
    if (!c || index >= m_header->count())
        return;
    // The earlier value is put back at the end instead of false, so a caller that already holds
    // the flag keeps it. Without the flag, sectionResized would store the measured width in the
    // column and it would stop being automatic.
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    // A grouped column loses its section but keeps isVisible(), so it can reappear when the
    // grouping is removed.
    m_header->setSectionHidden(index, !c->isVisible() || m_arrangement->isGroupedBy(c->fieldName()));
    int width = c->width();
    if (width <= 0) {
        const int sc = m_tree->sourceColumn(index);
        const db::Field *f = sc >= 0 ? m_model->fieldAt(sc) : nullptr;
        const QFontMetrics fm = m_view->fontMetrics();
        const int caption = fm.horizontalAdvance(c->effectiveCaption(f)) + 24;
        // With a display width of 10 and an average character of 7 pixels, the field asks for 10 *
        // 7 + 12 = 82; a display width of 100 gives 712 and is cut to 400. A column without a
        // field starts at 100.
        width = f ? std::clamp(f->displayWidth() * fm.averageCharWidth() + 12, 40, 400) : 100;
        // The caption can widen the column, but only up to 300. A caption needing 114 raises the
        // 82 above to 114.
        width = std::max(width, std::min(caption, 300));
        // A pick list shows its texts, not the field's codes: the widest one and the drop-down
        // button fit.
        for (const QString &item : c->pickItems())
            width = std::max(width, std::min(fm.horizontalAdvance(item) + 40, 400));
    }
    width += groupIndent(index);
    if (m_header->sectionSize(index) != width)
        m_header->resizeSection(index, width);
    m_syncing = wasSyncing;
}

// Extra width for the column that draws the branches, and 0 for the others or when nothing is
// grouped. A negative treePosition() means the tree sits in whichever section comes first on
// screen. Two groups with an indentation of 16 give 16 * 3 = 48.
int DataGrid::groupIndent(int logical) const
{
    const auto groups = m_arrangement->groupColumns();
    const int tree = m_view->treePosition() < 0 ? m_header->logicalIndex(0) : m_view->treePosition();
    if (groups.isEmpty() || logical != tree)
        return 0;
    // A step per group and one for the branches.
    return m_view->indentation() * int(groups.size() + 1);
}

// Follows the order on screen and leaves out hidden sections, including those of grouped columns.
// columnOrder() keeps them.
QStringList DataGrid::visibleColumns() const
{
    QStringList out;
    for (int v = 0; v < m_header->count(); ++v) {
        const int l = m_header->logicalIndex(v);
        if (!m_header->isSectionHidden(l))
            out << column(l)->fieldName();
    }
    return out;
}

QStringList DataGrid::columnOrder() const
{
    QStringList out;
    for (int v = 0; v < m_header->count(); ++v)
        out << column(m_header->logicalIndex(v))->fieldName();
    return out;
}

// The target position counts hidden sections too and is clamped to the ends: with five sections, 9
// becomes 4 and -1 becomes 0. Listeners are notified even when the column was already in place.
void DataGrid::moveColumn(const QString &fieldName, int visualIndex)
{
    const int l = logicalOf(fieldName);
    if (l < 0 || m_header->count() == 0)
        return;
    const int from = m_header->visualIndex(l);
    const int to = std::clamp(visualIndex, 0, m_header->count() - 1);
    if (from != to)
        m_header->moveSection(from, to);
    notifyColumnsChanged();
}

// Gives 0 for an unknown field and also for a hidden section, since the header reports no size for
// those.
int DataGrid::columnWidth(const QString &fieldName) const
{
    const int l = logicalOf(fieldName);
    return l >= 0 ? m_header->sectionSize(l) : 0;
}

void DataGrid::notifyColumnsChanged()
{
    m_footer->update();
    emit columnsChanged();
}

// ---------------------------------------------------------------- sorting and grouping

std::vector<DataGrid::SortColumn> DataGrid::sortColumns() const { return m_arrangement->sort(); }

// The sort setters write only to the arrangement. The tree and listeners follow through the
// sortingChanged connection made in the constructor.
void DataGrid::setSortColumns(const std::vector<SortColumn> &columns) { m_arrangement->setSort(columns); }

void DataGrid::sortBy(const QString &fieldName, bool addToSort) { m_arrangement->sortBy(fieldName, addToSort); }

void DataGrid::removeSort(const QString &fieldName) { m_arrangement->removeSort(fieldName); }

void DataGrid::clearSort() { m_arrangement->clearSort(); }

QStringList DataGrid::groupColumns() const { return m_arrangement->groupColumns(); }

bool DataGrid::isGrouped() const { return !m_arrangement->groups().empty(); }

void DataGrid::groupBy(const QString &fieldName, int position) { m_arrangement->groupBy(fieldName, position); }

void DataGrid::ungroup(const QString &fieldName, int visualIndex)
{
    GridColumn *col = columnByField(fieldName);
    if (!col || !m_arrangement->isGroupedBy(fieldName))
        return;
    // The column comes back where it was dropped, shown unless the chooser keeps it.
    if (!col->isVisible() && !col->isChooserLocked()) {
        // The flag makes columnChanged() return early. The section is refreshed by the
        // groupingChanged handler once the column has really left the groups.
        m_syncing = true;
        col->setVisible(true);
        m_syncing = false;
    }
    // The section is moved while still hidden, so it appears in its final place. A negative index
    // leaves it where it was.
    if (visualIndex >= 0)
        moveColumn(fieldName, visualIndex);
    m_arrangement->ungroup(fieldName);
}

void DataGrid::clearGrouping()
{
    // The loop runs over a copy because each ungroup() shortens the arrangement's own list.
    const QStringList groups = groupColumns();
    for (const QString &g : groups)
        ungroup(g);
}

// Brings the header, tree and group panel in line with the arrangement, and has the footer worked
// out again. It emits nothing; callers send the public signals.
void DataGrid::applyArrangement()
{
    const auto groups = m_arrangement->groupKeys();
    m_view->setRootIsDecorated(!groups.empty());
    // Must be set before the loop below, because groupIndent() reads the view's indentation when
    // it works out section widths.
    m_view->setIndentation(groups.empty() ? 0 : 16);
    for (int i = 0; i < columnCount(); ++i)
        applyColumnToHeader(i);
    m_tree->setArrangement(groups, m_arrangement->sortKeys());
    m_header->viewport()->update();
    m_groupPanel->updateGeometry();
    m_groupPanel->update();
    m_footer->invalidate();
}

void DataGrid::fullExpand() { m_view->expandAll(); }

void DataGrid::fullCollapse() { m_view->collapseAll(); }

void DataGrid::rearrange() { m_tree->rearrange(); }

// ---------------------------------------------------------------- texts

void DataGrid::setGroupPanelText(const QString &text) { m_groupPanel->setPrompt(text); }

QString DataGrid::groupPanelText() const { return m_groupPanel->prompt(); }

void DataGrid::setColumnChooserCaption(const QString &caption) { m_chooser->setWindowTitle(caption); }

void DataGrid::setColumnChooserHeadersCaption(const QString &caption) { m_chooser->setHeadersCaption(caption); }

// ---------------------------------------------------------------- column chooser

void DataGrid::showColumnChooser()
{
    refreshChooser();
    // The chooser is placed only when it is closed, so an open one stays where the user put it. It
    // goes 20 pixels in from the right edge: for a grid 800 wide and a chooser 200 wide, x is 580.
    if (!m_chooser->isVisible()) {
        const QPoint at = mapToGlobal(QPoint(width() - m_chooser->width() - 20, 40));
        m_chooser->move(at);
    }
    m_chooser->show();
    m_chooser->raise();
}

void DataGrid::hideColumnChooser() { m_chooser->hide(); }

bool DataGrid::isColumnChooserVisible() const { return m_chooser->isVisible(); }

void DataGrid::refreshChooser()
{
    if (m_chooser)
        m_chooser->refresh();
}

// Returns false, changing nothing, for an unknown field or a column locked in the chooser.
bool DataGrid::showColumn(const QString &fieldName, int visualIndex)
{
    GridColumn *col = columnByField(fieldName);
    if (!col || col->isChooserLocked())
        return false;
    // The grouping has to go first, since a grouped column's section stays hidden whatever its
    // visibility says.
    if (groupColumns().contains(col->fieldName(), Qt::CaseInsensitive))
        ungroup(col->fieldName());
    col->setVisible(true);
    if (visualIndex >= 0)
        moveColumn(col->fieldName(), visualIndex);
    refreshChooser();
    return true;
}

void DataGrid::hideColumn(const QString &fieldName)
{
    if (GridColumn *col = columnByField(fieldName))
        col->setVisible(false);
}

// ---------------------------------------------------------------- layout

GridLayout DataGrid::layout() const
{
    GridLayout out;
    // Columns are listed in screen order, hidden ones included, because applyLayout() takes each
    // column's place from its position in this list.
    for (int v = 0; v < m_header->count(); ++v) {
        const int l = m_header->logicalIndex(v);
        const GridColumn *c = column(l);
        // A column with automatic width is stored with its present section size, so it has a fixed
        // width once the layout is applied again.
        out.columns.push_back({c->fieldName(), c->width() > 0 ? c->width() : m_header->sectionSize(l), c->isVisible()});
    }
    // Groups are written twice, since the group list holds only names and the direction needs the
    // sort list. Grouping by City descending and sorting by Name gives groups City and sort City
    // descending, Name.
    for (const SortColumn &g : m_arrangement->groups()) {
        out.groups << g.fieldName;
        out.sort.push_back({g.fieldName, g.order});
    }
    for (const SortColumn &s : m_arrangement->sort())
        out.sort.push_back({s.fieldName, s.order});
    return out;
}

void DataGrid::applyLayout(const GridLayout &layout)
{
    // The first layout applied saves the state before it, which is what restoreDefaultLayout()
    // returns to unless storeDefaultLayout() is called later.
    if (!m_defaultLayout)
        storeDefaultLayout();
    m_settingUp = true;
    // Counts only the columns found in the grid. For a stored order A, X, B where X no longer
    // exists, A goes to 0 and B to 1. Columns the layout does not mention end up after those it
    // does.
    int target = 0;
    for (const GridLayout::Column &c : layout.columns) {
        const int l = logicalOf(c.fieldName);
        if (l < 0)
            continue;
        GridColumn *col = column(l);
        if (c.width > 0)
            col->setWidth(c.width);
        // A column locked in the chooser stays hidden even if the layout shows it.
        col->setVisible(c.visible && !col->isChooserLocked());
        const int from = m_header->visualIndex(l);
        if (from != target && target < m_header->count())
            m_header->moveSection(from, target);
        ++target;
    }
    m_settingUp = false;
    std::vector<SortColumn> sort;
    for (const auto &o : layout.sort)
        sort.push_back({o.fieldName, o.order});
    m_arrangement->restore(layout.groups, sort);
    for (int i = 0; i < columnCount(); ++i)
        applyColumnToHeader(i);
    applyArrangement();
    refreshChooser();
    notifyColumnsChanged();
    // Both signals go out even if the layout left sorting and grouping as they were.
    emit sortingChanged();
    emit groupingChanged();
}

void DataGrid::storeDefaultLayout() { m_defaultLayout = layout(); }

void DataGrid::restoreDefaultLayout()
{
    if (m_defaultLayout)
        applyLayout(*m_defaultLayout);
}

void DataGrid::saveLayout(const QString &iniFileName, const QString &section) const
{
    const GridLayout current = layout();
    os::IniFile(iniFileName).edit([&](os::IniDocument &doc) { current.write(doc, section); });
}

// Returns false and leaves the grid as it is when the section yields no layout.
bool DataGrid::loadLayout(const QString &iniFileName, const QString &section)
{
    const auto stored = GridLayout::read(os::IniFile(iniFileName).load(), section);
    if (!stored)
        return false;
    applyLayout(*stored);
    return true;
}

// ---------------------------------------------------------------- current row and selection

void DataGrid::onCurrentChanged(const QModelIndex &current)
{
    // Set while onDataSetRowChanged() moves the view, so that move is not sent back to the data
    // set.
    if (m_syncing)
        return;
    const int row = m_tree->sourceRow(current);
    db::DataSet *ds = dataSet();
    // Rows without a source row, such as group headers, leave the data set where it is.
    if (row < 0 || !ds || !ds->isActive() || ds->currentRow() == row)
        return;
    // On failure the view already stands on the new row while the data set stayed behind. The
    // return is queued because the selection model is still in the middle of reporting this
    // change.
    if (!UiMessages::guard([&] { ds->setCurrentRow(row); })) {
        // The row being edited could not be left: the focus goes back to it.
        QTimer::singleShot(0, this, [this] {
            if (db::DataSet *d = dataSet())
                onDataSetRowChanged(d->currentRow());
        });
    }
}

void DataGrid::onDataSetRowChanged(int row)
{
    if (m_syncing)
        return;
    const QModelIndex now = m_view->currentIndex();
    // When the view is already on the row, its column and selection are left alone.
    if (now.isValid() && m_tree->sourceRow(now) == row)
        return;
    int column = now.isValid() ? now.column() : -1;
    // The current column is kept if it can be seen; otherwise the first visible one in screen
    // order is taken.
    if (column < 0 || m_header->isSectionHidden(column)) {
        column = 0;
        for (int v = 0; v < m_header->count(); ++v)
            if (!m_header->isSectionHidden(m_header->logicalIndex(v))) {
                column = m_header->logicalIndex(v);
                break;
            }
    }
    const QModelIndex target = m_tree->indexOfSourceRow(row, column);
    if (!target.isValid())
        return;
    m_syncing = true;
    // Each enclosing group is opened, as a row inside a collapsed one could not be scrolled to.
    for (QModelIndex p = target.parent(); p.isValid(); p = p.parent())
        m_view->expand(p);
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (m_options.rowSelect)
        flags |= QItemSelectionModel::Rows;
    m_view->selectionModel()->setCurrentIndex(target, flags);
    m_view->scrollTo(target);
    m_syncing = false;
}

// An empty result means the row has no usable key, either because no key field is set, the model
// lacks it or its value is empty.
QString DataGrid::keyOfRow(int sourceRow) const
{
    const int kc = m_model->columnOf(m_keyFieldName);
    if (m_keyFieldName.isEmpty() || kc < 0)
        return QString();
    return m_model->valueAt(sourceRow, kc).toString();
}

void DataGrid::saveViewState()
{
    m_expanded.clear();
    // Goes down only into expanded groups, so what was open below a collapsed group is not
    // remembered. A parent's path is stored before those of its children.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        const int rows = m_tree->rowCount(parent);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex i = m_tree->index(r, 0, parent);
            if (m_tree->rowKind(i) != GridTreeModel::RowKind::Group)
                break; // groups come first
            if (m_view->isExpanded(i)) {
                m_expanded << m_tree->groupPath(i);
                walk(i);
            }
        }
    };
    walk(QModelIndex());
    m_selectedKeys.clear();
    m_selectedRowsSaved.clear();
    if (m_options.multiSelect && m_view->selectionModel()) {
        // Each row is saved by number, and by key when it has one. selectedRows() reports only
        // rows selected across their full width.
        for (const QModelIndex &i : m_view->selectionModel()->selectedRows()) {
            const int r = m_tree->sourceRow(i);
            if (r < 0)
                continue;
            m_selectedRowsSaved.push_back(r);
            const QString key = keyOfRow(r);
            if (!key.isEmpty())
                m_selectedKeys << key;
        }
    }
}

void DataGrid::restoreViewState()
{
    for (const QString &path : std::as_const(m_expanded)) {
        const QModelIndex i = m_tree->groupIndexByPath(path);
        if (i.isValid())
            m_view->expand(i);
    }
    // This comes before the saved selection because moving to the current row clears whatever is
    // selected. In the other order the restored rows would be lost.
    if (db::DataSet *ds = dataSet(); ds && ds->isActive() && ds->currentRow() >= 0)
        onDataSetRowChanged(ds->currentRow());
    if (!m_options.multiSelect || (m_selectedKeys.isEmpty() && m_selectedRowsSaved.empty()))
        return;
    QItemSelection selection;
    const int kc = m_model->columnOf(m_keyFieldName);
    // Keys are preferred because a record can change its row number: one with key 17 saved at row
    // 3 is found again at row 5. Without a key field the old numbers are used as they are.
    if (!m_selectedKeys.isEmpty() && kc >= 0) {
        for (int r = 0; r < m_model->rowCount(); ++r)
            if (m_selectedKeys.contains(m_model->valueAt(r, kc).toString())) {
                const QModelIndex i = m_tree->indexOfSourceRow(r);
                selection.select(i, i);
            }
    } else {
        for (int r : m_selectedRowsSaved)
            if (const QModelIndex i = m_tree->indexOfSourceRow(r); i.isValid())
                selection.select(i, i);
    }
    m_syncing = true;
    // Adds to the selection without clearing it, so the current row chosen above stays selected.
    m_view->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_syncing = false;
}

// Gives source row numbers, each once, in the order shown on screen. When nothing suitable is
// selected it falls back to the data set's current row, so deleteSelection() also works without a
// selection.
std::vector<int> DataGrid::selectedRows() const
{
    std::vector<int> rows;
    if (m_view->selectionModel()) {
        for (const QModelIndex &i : m_view->selectionModel()->selectedIndexes()) {
            const int r = m_tree->sourceRow(i);
            // Selecting cells yields one index per cell, so a row can turn up several times.
            if (r >= 0 && std::find(rows.begin(), rows.end(), r) == rows.end())
                rows.push_back(r);
        }
    }
    if (rows.size() > 1) {
        // Display order.
        const std::vector<int> order = m_tree->sourceRowsUnder(QModelIndex());
        // Turns the display order into a lookup from source row to place. An order of 4, 0, 2
        // gives row 4 place 0, row 0 place 1 and row 2 place 2, so selected rows 0 and 4 come out
        // as 4, 0.
        std::vector<int> position(size_t(m_model->rowCount()), 0);
        for (size_t p = 0; p < order.size(); ++p)
            if (order[p] >= 0 && order[p] < int(position.size()))
                position[size_t(order[p])] = int(p);
        std::sort(rows.begin(), rows.end(), [&](int a, int b) { return position[size_t(a)] < position[size_t(b)]; });
    }
    if (rows.empty())
        if (db::DataSet *ds = dataSet(); ds && ds->isActive() && ds->currentRow() >= 0)
            rows.push_back(ds->currentRow());
    return rows;
}

void DataGrid::selectAll()
{
    if (m_options.multiSelect)
        m_view->selectAll();
}

void DataGrid::deleteSelection()
{
    db::DataSet *ds = dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    std::vector<int> rows = selectedRows();
    if (rows.empty())
        return;
    const QString text = m_deleteConfirmation.isEmpty() ? kDefaultDeleteConfirmation : m_deleteConfirmation;
    if (m_options.confirmDelete && !UiMessages::confirm(text))
        return;
    // From the last row up, so the rows still to delete keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    // One guard covers the whole loop, so an exception on one row ends it: rows deleted before
    // stay deleted and the rest are not tried. Rows 2, 7 and 5 are taken as 7, 5, 2.
    UiMessages::guard([&] {
        for (int r : rows) {
            // Deleting may leave fewer fetched rows than when the list was made, so each number is
            // checked again.
            if (r >= ds->fetchedRowCount())
                continue;
            ds->setCurrentRow(r);
            ds->deleteRecord();
        }
    });
}

// True when no cell is being edited; otherwise the result of the delegate's commit().
bool DataGrid::closeEditor()
{
    if (!m_view->isEditingCell())
        return true;
    // The cast is unchecked and relies on the delegate set in the constructor, so a delegate put
    // in its place must also be a GridDelegate.
    auto *delegate = static_cast<GridDelegate *>(m_view->itemDelegate());
    return delegate->commit();
}

// ---------------------------------------------------------------- keys and focus

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
            return true;
        // Leaving the grid drops a new record that has not been modified. Focus moving to a child,
        // such as a cell editor, does not count as leaving, but having no focus widget at all
        // does. The event still goes on to the view.
        if (event->type() == QEvent::FocusOut && m_options.cancelOnExit) {
            QWidget *now = QApplication::focusWidget();
            if (!(now && (now == this || isAncestorOf(now)))) {
                db::DataSet *ds = dataSet();
                if (ds && ds->state() == db::DataSetState::Insert && !ds->isModified())
                    UiMessages::guard([ds] { ds->cancel(); });
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Returning true keeps the key from the view. The onKeyDown hook is asked first, even during cell
// editing; after that an open editor gets its keys untouched.
bool DataGrid::handleKey(QKeyEvent *event)
{
    if (onKeyDown && onKeyDown(event))
        return true;
    if (m_view->isEditingCell())
        return false;
    db::DataSet *ds = dataSet();
    if (!ds || !ds->isActive())
        return false;
    // The keypad flag is dropped so that Insert and Delete on the numeric pad work like the main
    // keys.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Insert && mods == Qt::NoModifier && m_options.inserting) {
        UiMessages::guard([ds] { ds->insert(); });
        return true;
    }
    // The key is used up even if the user declines the confirmation or there is nothing to delete.
    if (event->key() == Qt::Key_Delete && mods == Qt::ControlModifier && m_options.deleting) {
        deleteSelection();
        return true;
    }
    // Escape is taken only while the data set is editing; otherwise the view handles it.
    if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier && ds->isEditing()) {
        UiMessages::guard([ds] { ds->cancel(); });
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- snapshot

GridSnapshot DataGrid::snapshot() const
{
    // Rebuilds the rows before they are read, so this const method can still reset the tree and
    // run the save and restore of the view state.
    m_tree->rearrange();
    GridSnapshot snap;
    std::vector<int> logicals;
    for (int v = 0; v < m_header->count(); ++v) {
        const int l = m_header->logicalIndex(v);
        if (m_header->isSectionHidden(l))
            continue;
        logicals.push_back(l);
        const GridColumn *c = column(l);
        const int sc = m_tree->sourceColumn(l);
        const db::Field *f = sc >= 0 ? m_model->fieldAt(sc) : nullptr;
        GridSnapshot::Column col;
        col.fieldName = c->fieldName();
        col.caption = m_tree->headerData(l, Qt::Horizontal).toString();
        col.width = m_header->sectionSize(l);
        col.alignment = c->effectiveAlignment(f);
        // Such a column shows text that differs from the field's value, so it is not marked as a
        // number or date. A numeric code shown through a pick list is an example.
        const bool ownText = c->hasCustomText() || c->editor() == ColumnEditor::PickList;
        if (f && !ownText && f->isNumeric())
            col.kind = GridSnapshot::ValueKind::Number;
        else if (f && !ownText && f->isDateTime())
            col.kind = GridSnapshot::ValueKind::Date;
        // The column's own format wins over the field's; with neither, the format is empty.
        col.format = !c->displayFormat().isEmpty() ? c->displayFormat() : (f ? f->displayFormat() : QString());
        snap.columns.push_back(col);
    }
    // Rows come in tree order. A group row carries a single text, while data and footer rows have
    // one text per visible column, in the order of snap.columns. Only data rows also carry raw
    // values.
    m_tree->visit([&](const QModelIndex &index) {
        GridSnapshot::Row row;
        const auto kind = m_tree->rowKind(index);
        row.level = index.data(GridTreeModel::GroupLevelRole).toInt();
        if (kind == GridTreeModel::RowKind::Group) {
            row.kind = GridSnapshot::RowKind::Group;
            row.text = index.data().toString();
        } else {
            row.kind = kind == GridTreeModel::RowKind::Footer ? GridSnapshot::RowKind::Footer : GridSnapshot::RowKind::Data;
            for (int l : logicals) {
                const QModelIndex cell = index.siblingAtColumn(l);
                row.texts << cell.data().toString();
                if (row.kind == GridSnapshot::RowKind::Data)
                    row.values.push_back(cell.data(DataSetModel::ValueRole));
            }
        }
        snap.rows.push_back(std::move(row));
    });
    if (m_options.footer) {
        snap.hasFooter = true;
        for (int l : logicals)
            snap.footer << m_footer->text(l);
    }
    return snap;
}

QTreeView *DataGrid::view() const { return m_view; }

} // namespace vireo::ui

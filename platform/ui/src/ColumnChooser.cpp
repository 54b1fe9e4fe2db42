/*
 * Lists a grid's hidden columns in a floating window and moves columns between that list and the
 * grid. refresh() rebuilds the list from the grid's arrangement, giving each item its field name
 * under kFieldRole, and drags and double clicks read that name back. In the other direction, a
 * drop passes the dragged field name to the grid, which hides the column.
 */
#include "ColumnChooser.h"

#include "GridArrangement.h"
#include "GridDrag.h"
#include "vireo/ui/DataGrid.h"
#include "vireo/ui/GridTreeModel.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vireo::ui {

namespace {
constexpr int kFieldRole = Qt::UserRole + 1;
}

ChooserList::ChooserList(DataGrid *grid, QWidget *parent) : QListWidget(parent), m_grid(grid)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        m_grid->showColumn(item->data(kFieldRole).toString());
    });
}

// Replaces the list's own drag, so the item is not removed when the drag ends; the list changes at
// the next refresh().
void ChooserList::startDrag(Qt::DropActions)
{
    QListWidgetItem *item = currentItem();
    if (!item || !(item->flags() & Qt::ItemIsDragEnabled))
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(GridDrag::mimeData(m_grid, GridDrag::Origin::Chooser, item->data(kFieldRole).toString()));
    drag->setPixmap(viewport()->grab(visualItemRect(item)));
    drag->exec(Qt::MoveAction);
}

void ChooserList::dragEnterEvent(QDragEnterEvent *event)
{
    // The list refuses its own items, as their columns are already hidden.
    const auto item = GridDrag::read(event->mimeData(), m_grid);
    if (item && item->origin != GridDrag::Origin::Chooser)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ChooserList::dragMoveEvent(QDragMoveEvent *event)
{
    const auto item = GridDrag::read(event->mimeData(), m_grid);
    if (item && item->origin != GridDrag::Origin::Chooser)
        event->acceptProposedAction();
    else
        event->ignore();
}

void ChooserList::dropEvent(QDropEvent *event)
{
    const auto item = GridDrag::read(event->mimeData(), m_grid);
    if (!item || item->origin == GridDrag::Origin::Chooser) {
        event->ignore();
        return;
    }
    // A grouped column must be ungrouped as well as hidden, because refresh() leaves out grouped
    // columns.
    if (item->origin == GridDrag::Origin::GroupPanel)
        m_grid->ungroup(item->fieldName);
    m_grid->hideColumn(item->fieldName);
    event->acceptProposedAction();
}

// The grid is the parent, so the window goes away with it.
ColumnChooser::ColumnChooser(DataGrid *grid)
    : QWidget(grid, Qt::Tool), m_grid(grid), m_caption(new QLabel(this)), m_list(new ChooserList(grid, this))
{
    setObjectName(u"columnChooser"_s);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(m_caption);
    box->addWidget(m_list);
    resize(200, 260);
}

void ColumnChooser::setHeadersCaption(const QString &caption) { m_caption->setText(caption); }

void ColumnChooser::refresh()
{
    m_list->clear();
    const GridTreeModel *tree = m_grid->treeModel();
    const QStringList grouped = m_grid->arrangement()->groupColumns();
    for (int i = 0; i < m_grid->arrangement()->columnCount(); ++i) {
        const GridColumn *col = m_grid->arrangement()->column(i);
        if (col->isVisible() || grouped.contains(col->fieldName(), Qt::CaseInsensitive))
            continue;
        // The same i numbers the arrangement's columns and the tree's header sections, so both
        // must keep one order.
        auto *item = new QListWidgetItem(tree->headerData(i, Qt::Horizontal).toString());
        item->setData(kFieldRole, col->fieldName());
        // Without flags the item is disabled, so neither a drag nor a double click can take it
        // out.
        if (col->isChooserLocked())
            item->setFlags(Qt::NoItemFlags);
        else
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        m_list->addItem(item);
    }
    m_list->sortItems();
}

void ColumnChooser::showEvent(QShowEvent *event)
{
    // Filled before the window appears, since columns may have changed while it was hidden.
    refresh();
    QWidget::showEvent(event);
    emit visibilityChanged(true);
}

void ColumnChooser::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit visibilityChanged(false);
}

} // namespace vireo::ui

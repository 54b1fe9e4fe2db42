/*
 * Adds sorting by click, sort arrows and drag and drop of columns to the grid's horizontal header.
 * A press away from a section edge is remembered in m_pressed; moving far enough turns it into a
 * drag, otherwise the release becomes a click that sorts. Drops are accepted from the same grid's
 * header, group panel or column chooser, and dropPosition() turns the mouse position into an
 * insertion point. The m_dropX field carries the marker line from the drag events to paintEvent,
 * with a negative value meaning no line.
 */
#include "GridHeader.h"

#include "GridArrangement.h"
#include "GridDrag.h"
#include "vireo/ui/DataGrid.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace vireo::ui {

GridHeader::GridHeader(DataGrid *grid, QWidget *parent) : QHeaderView(Qt::Horizontal, parent), m_grid(grid)
{
    setSectionsClickable(true);
    setSectionsMovable(false); // moving goes through drag and drop, like grouping and hiding
    setSortIndicatorShown(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    connect(this, &QHeaderView::sectionClicked, this, &GridHeader::onClicked);
}

void GridHeader::onClicked(int logicalIndex)
{
    GridColumn *col = m_grid->arrangement()->column(logicalIndex);
    if (!col || !col->isSortable())
        return;
    // The click signal carries no modifiers, so they come from the release event that triggered
    // it. Ctrl removes the column from the sort; Shift counts only when multiSort is on.
    const Qt::KeyboardModifiers mods = m_clickModifiers;
    if (mods & Qt::ControlModifier)
        m_grid->arrangement()->removeSort(col->fieldName());
    else
        m_grid->arrangement()->sortBy(col->fieldName(), m_grid->options().multiSort && (mods & Qt::ShiftModifier));
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    QHeaderView::paintSection(painter, rect, logicalIndex);
    const GridColumn *col = m_grid->arrangement()->column(logicalIndex);
    if (!col)
        return;
    const auto &sort = m_grid->arrangement()->sort();
    for (size_t i = 0; i < sort.size(); ++i) {
        if (sort[i].fieldName.compare(col->fieldName(), Qt::CaseInsensitive) != 0)
            continue;
        painter->save();
        QStyleOption arrow;
        arrow.initFrom(this);
        // The arrow is 9 pixels at most and shrinks in low headers: a height of 12 gives 6.
        const int side = std::min(9, rect.height() - 6);
        arrow.rect = QRect(rect.right() - side - 4, rect.center().y() - side / 2, side, side);
        style()->drawPrimitive(sort[i].order == Qt::AscendingOrder ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
                               &arrow, painter, this);
        // With several sort columns, a smaller number beside the arrow gives the column's place in
        // the order, starting at 1.
        if (sort.size() > 1) {
            QFont f = painter->font();
            f.setPointSizeF(f.pointSizeF() * 0.75);
            painter->setFont(f);
            painter->drawText(QRect(arrow.rect.left() - 12, rect.top(), 11, rect.height()), Qt::AlignRight | Qt::AlignVCenter,
                              QString::number(i + 1));
        }
        painter->restore();
        break;
    }
}

void GridHeader::paintEvent(QPaintEvent *event)
{
    QHeaderView::paintEvent(event);
    if (m_dropX < 0)
        return;
    QPainter p(viewport());
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.drawLine(m_dropX, 0, m_dropX, viewport()->height());
}

// Tells whether x lies in the zone where a press resizes a section. With a grip of 4 and a section
// from 100 to 180, 103 and 177 are on the edge, but 104 and 176 are not.
bool GridHeader::onSectionEdge(int x) const
{
    const int logical = logicalIndexAt(x);
    if (logical < 0)
        return false;
    const int grip = std::max(3, style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this));
    const int start = sectionViewportPosition(logical);
    const int end = start + sectionSize(logical);
    return x - start < grip || end - x < grip;
}

void GridHeader::mousePressEvent(QMouseEvent *event)
{
    // Stays -1 for a press on an edge or with another button, so no column drag can start and the
    // base class handles the resize.
    m_pressed = -1;
    const int x = event->position().toPoint().x();
    if (event->button() == Qt::LeftButton && !onSectionEdge(x)) {
        m_pressed = logicalIndexAt(x);
        m_pressPos = event->position().toPoint();
    }
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed >= 0 && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        const int logical = m_pressed;
        // Cleared before exec(), which does not return until the drag is over, so that later moves
        // do not start the drag again.
        m_pressed = -1;
        GridColumn *col = m_grid->arrangement()->column(logical);
        if (col) {
            auto *drag = new QDrag(this);
            drag->setMimeData(GridDrag::mimeData(m_grid, GridDrag::Origin::Header, col->fieldName()));
            const QRect r(sectionViewportPosition(logical), 0, sectionSize(logical), height());
            drag->setPixmap(viewport()->grab(r));
            drag->setHotSpot(m_pressPos - r.topLeft());
            drag->exec(Qt::MoveAction);
            // The release went to the drag: end the press the header still holds.
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-1, -1), QPointF(-1, -1), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QHeaderView::mouseReleaseEvent(&release);
            viewport()->update();
        }
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = -1;
    m_clickModifiers = event->modifiers(); // the click is told while the release is handled
    QHeaderView::mouseReleaseEvent(event);
}

// Gives the gap where a column would be inserted, from 0 to count(). The middle of a section
// divides its two gaps: for visual index 2 from 100 to 180, x = 130 gives 2 and x = 150 gives 3.
int GridHeader::dropPosition(int x) const
{
    const int visual = visualIndexAt(x);
    if (visual < 0) {
        // Past the last section: the end; before the first: the start.
        return x < 0 ? 0 : count();
    }
    const int logical = logicalIndex(visual);
    const int start = sectionViewportPosition(logical);
    return x > start + sectionSize(logical) / 2 ? visual + 1 : visual;
}

void GridHeader::dragEnterEvent(QDragEnterEvent *event)
{
    const auto item = GridDrag::read(event->mimeData(), m_grid);
    // The columnMoving option blocks only drags that began in the header; columns from the chooser
    // or group panel may still be dropped.
    if (!item || (item->origin == GridDrag::Origin::Header && !m_grid->options().columnMoving)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void GridHeader::dragMoveEvent(QDragMoveEvent *event)
{
    const auto item = GridDrag::read(event->mimeData(), m_grid);
    if (!item) {
        event->ignore();
        return;
    }
    const int pos = dropPosition(event->position().toPoint().x());
    int x = 0;
    // Finds the right edge of the last visible section before the gap. That places the line when
    // the gap is at the end or the section after it is hidden; otherwise the left edge of that
    // section is used below.
    for (int v = 0; v < count(); ++v) {
        const int l = logicalIndex(v);
        if (isSectionHidden(l))
            continue;
        if (v >= pos)
            break;
        x = sectionViewportPosition(l) + sectionSize(l);
    }
    if (pos < count()) {
        const int l = logicalIndex(pos);
        if (l >= 0 && !isSectionHidden(l))
            x = sectionViewportPosition(l);
    }
    m_dropX = x;
    viewport()->update();
    event->acceptProposedAction();
}

void GridHeader::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dropX = -1;
    viewport()->update();
}

void GridHeader::dropEvent(QDropEvent *event)
{
    // A drop is not followed by a leave event, so the line has to be cleared here as well.
    m_dropX = -1;
    viewport()->update();
    const auto item = GridDrag::read(event->mimeData(), m_grid);
    if (!item) {
        event->ignore();
        return;
    }
    // The insertion point becomes the place the column takes once it left its own.
    int pos = dropPosition(event->position().toPoint().x());
    // A column that sits before the gap shifts the later ones down by one when it leaves: dragged
    // from 1 to gap 4 it lands at 3, while from 5 to gap 2 it lands at 2.
    if (const GridColumn *col = m_grid->arrangement()->columnByField(item->fieldName)) {
        for (int l = 0; l < m_grid->arrangement()->columnCount(); ++l)
            if (m_grid->arrangement()->column(l) == col && visualIndex(l) < pos)
                --pos;
    }
    // The origin decides what the drop means: moving a shown column, showing one from the chooser,
    // or taking one out of the grouping.
    switch (item->origin) {
    case GridDrag::Origin::Header: m_grid->moveColumn(item->fieldName, pos); break;
    case GridDrag::Origin::Chooser: m_grid->showColumn(item->fieldName, pos); break;
    case GridDrag::Origin::GroupPanel: m_grid->ungroup(item->fieldName, pos); break;
    }
    event->acceptProposedAction();
}

} // namespace vireo::ui

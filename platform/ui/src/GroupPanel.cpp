/*
 * Shows a grid's group columns as a staircase of boxes and turns mouse and drag events into
 * changes of the grouping. The grouping itself lives in the grid's arrangement and is read afresh
 * when needed; the panel remembers the pressed box and the drop position, each -1 when there is
 * none. Painting, hit testing and drop positions share the rectangles from boxes(), which keeps
 * what is seen and what is hit in step. A press becomes a drag once the mouse moves far enough, or
 * a change of order on release over the same box.
 */
#include "GroupPanel.h"

#include "GridArrangement.h"
#include "GridDrag.h"
#include "vireo/ui/DataGrid.h"
#include "vireo/ui/GridTreeModel.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace vireo::ui {

namespace {
constexpr int kMargin = 6;
constexpr int kGap = 10;
constexpr int kArrow = 12;
} // namespace

GroupPanel::GroupPanel(DataGrid *grid) : QWidget(grid), m_grid(grid)
{
    setAcceptDrops(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Mid);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GroupPanel::setPrompt(const QString &text)
{
    m_prompt = text;
    update();
}

QSize GroupPanel::sizeHint() const
{
    const int h = fontMetrics().height() + 10;
    // An ungrouped panel keeps the height of one box, which leaves room for the prompt. With a
    // font height of 16, one level needs 12 + 26 = 38 pixels and three need 46.
    const int levels = std::max<qsizetype>(1, m_grid->arrangement()->groupColumns().size());
    return QSize(200, kMargin * 2 + h + int(levels - 1) * 4);
}

QSize GroupPanel::minimumSizeHint() const { return QSize(50, sizeHint().height()); }

std::vector<QRect> GroupPanel::boxes() const
{
    std::vector<QRect> out;
    const QFontMetrics fm = fontMetrics();
    const int h = fm.height() + 10;
    int x = kMargin;
    int y = kMargin;
    for (const QString &field : m_grid->arrangement()->groupColumns()) {
        const GridColumn *col = m_grid->arrangement()->columnByField(field);
        // A field with no column still gets a box, captioned with the field name, so box indexes
        // keep matching groupColumns().
        const QString caption = col ? m_grid->treeModel()->headerData(m_grid->arrangement()->logicalOf(field), Qt::Horizontal).toString() : field;
        // A caption 60 pixels wide makes a box of 88, so the second box starts at 6 + 88 + 10 =
        // 104.
        const int w = fm.horizontalAdvance(caption) + 16 + kArrow;
        out.emplace_back(x, y, w, h);
        x += w + kGap;
        y += 4; // each level a little lower, as a staircase
    }
    return out;
}

int GroupPanel::boxAt(const QPoint &pos) const
{
    const auto b = boxes();
    for (size_t i = 0; i < b.size(); ++i)
        if (b[i].contains(pos))
            return int(i);
    return -1;
}

int GroupPanel::dropPosition(int x) const
{
    const auto b = boxes();
    // Left of a box's centre means before that box; otherwise the next one is tried. Past all the
    // centres the result is the number of boxes, which means the end.
    for (size_t i = 0; i < b.size(); ++i)
        if (x < b[i].center().x())
            return int(i);
    return int(b.size());
}

void GroupPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QStringList groups = m_grid->arrangement()->groupColumns();
    if (groups.isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect().adjusted(kMargin, 0, -kMargin, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_prompt);
        return;
    }
    const auto b = boxes();
    for (size_t i = 0; i < b.size(); ++i) {
        const QRect r = b[i];
        if (i > 0) {
            // The connector from the outer level to this one.
            const QRect prev = b[i - 1];
            p.setPen(palette().color(QPalette::Dark));
            p.drawLine(prev.right() - 6, prev.bottom(), prev.right() - 6, r.center().y());
            p.drawLine(prev.right() - 6, r.center().y(), r.left(), r.center().y());
        }
        QStyleOptionHeader opt;
        opt.initFrom(this);
        opt.rect = r;
        opt.text = m_grid->treeModel()->headerData(m_grid->arrangement()->logicalOf(groups.at(qsizetype(i))), Qt::Horizontal).toString();
        opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        opt.position = QStyleOptionHeader::OnlyOneSection;
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
        const Qt::SortOrder order = m_grid->arrangement()->groupOrder(groups.at(qsizetype(i)));
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = QRect(r.right() - kArrow, r.center().y() - 4, 8, 8);
        style()->drawPrimitive(order == Qt::AscendingOrder ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
                               &arrow, &p, this);
    }
    if (m_dropAt >= 0) {
        int x = kMargin / 2;
        // The line stands in the middle of the gap before the target box, or just as far past the
        // last one when the column would go at the end.
        if (m_dropAt < int(b.size()))
            x = b[size_t(m_dropAt)].left() - kGap / 2;
        else if (!b.empty())
            x = b.back().right() + kGap / 2;
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.drawLine(x, 2, x, height() - 2);
    }
}

void GroupPanel::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton ? boxAt(event->position().toPoint()) : -1;
    m_pressPos = event->position().toPoint();
}

void GroupPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed < 0 || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    const QStringList groups = m_grid->arrangement()->groupColumns();
    const int at = m_pressed;
    // Cleared before the drag starts, so the release that ends it cannot also count as a click.
    m_pressed = -1;
    // The grouping may have shrunk since the press, and the same index is used on boxes() below.
    if (at >= groups.size())
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(GridDrag::mimeData(m_grid, GridDrag::Origin::GroupPanel, groups.at(at)));
    const QRect r = boxes()[size_t(at)];
    drag->setPixmap(grab(r));
    drag->setHotSpot(m_pressPos - r.topLeft());
    drag->exec(Qt::MoveAction);
}

void GroupPanel::mouseReleaseEvent(QMouseEvent *event)
{
    const int at = m_pressed;
    m_pressed = -1;
    if (at < 0 || at != boxAt(event->position().toPoint()))
        return;
    const QStringList groups = m_grid->arrangement()->groupColumns();
    // A click turns the group's order round.
    if (at < groups.size())
        m_grid->arrangement()->toggleGroupOrder(groups.at(at));
}

void GroupPanel::dragEnterEvent(QDragEnterEvent *event)
{
    const auto item = GridDrag::read(event->mimeData(), m_grid);
    const GridColumn *col = item ? m_grid->arrangement()->columnByField(item->fieldName) : nullptr;
    // Qt sends the moves and the drop just to a target that accepted the enter, so dragMoveEvent
    // need not look at the column again.
    if (!col || !col->isGroupable()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void GroupPanel::dragMoveEvent(QDragMoveEvent *event)
{
    m_dropAt = dropPosition(event->position().toPoint().x());
    update();
    event->acceptProposedAction();
}

void GroupPanel::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dropAt = -1;
    update();
}

void GroupPanel::dropEvent(QDropEvent *event)
{
    // No leave event follows a drop, so the marker is taken away here, also when the drop is then
    // refused.
    m_dropAt = -1;
    update();
    const auto item = GridDrag::read(event->mimeData(), m_grid);
    if (!item) {
        event->ignore();
        return;
    }
    int pos = dropPosition(event->position().toPoint().x());
    // Gives -1 for a column not yet grouped, whose position then stays as found. Box 0 of three
    // dropped past the last one gets 3, lowered to 2, the end of the two others.
    const qsizetype from = m_grid->arrangement()->groupColumns().indexOf(item->fieldName, Qt::CaseInsensitive);
    if (from >= 0 && from < pos)
        --pos; // it leaves its own place first
    m_grid->arrangement()->groupBy(item->fieldName, pos);
    event->acceptProposedAction();
}

} // namespace vireo::ui

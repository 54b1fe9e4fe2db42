/*
 * Paints one summary text under each visible column of the grid. Texts are computed in a batch on
 * the first request and kept until invalidate() drops them. Positions are read from the view's
 * header at each paint, so whatever changes the header's layout or scrolling only has to trigger a
 * repaint.
 */
#include "GridFooter.h"

#include "GridArrangement.h"

#include "vireo/ui/DataGrid.h"
#include "vireo/ui/DataSetModel.h"
#include "vireo/ui/GridTreeModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOption>
#include <QTreeView>

namespace vireo::ui {

GridFooter::GridFooter(DataGrid *grid) : QWidget(grid), m_grid(grid)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

void GridFooter::invalidate()
{
    // update() merely schedules a paint, so several calls in a row cost one recalculation.
    m_valid = false;
    update();
}

QSize GridFooter::sizeHint() const { return QSize(100, fontMetrics().height() + 8); }

QString GridFooter::text(int column) const
{
    if (!m_valid) {
        const GridTreeModel *tree = m_grid->treeModel();
        // An invalid index stands for the root, so the rows of all groups are included.
        const std::vector<int> rows = tree->sourceRowsUnder(QModelIndex());
        m_texts.clear();
        for (int c = 0; c < m_grid->arrangement()->columnCount(); ++c)
            m_texts << tree->summaryText(c, rows);
        m_valid = true;
    }
    return m_texts.value(column);
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QHeaderView *header = m_grid->view()->header();
    // Shifts viewport positions into this widget's coordinates: a viewport at 30 and a footer at
    // 10 within the grid give 20.
    const int offset = m_grid->view()->viewport()->mapTo(m_grid, QPoint(0, 0)).x() - x();
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(0, 0, width(), 0);
    for (int v = 0; v < header->count(); ++v) {
        const int l = header->logicalIndex(v);
        if (header->isSectionHidden(l))
            continue;
        const QString t = text(l);
        if (t.isEmpty())
            continue;
        // Indexed by logical column l, while the loop runs in visual order.
        const QRect cell(offset + header->sectionViewportPosition(l) + 2, 3, header->sectionSize(l) - 4, height() - 6);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::ButtonText));
        const GridColumn *col = m_grid->arrangement()->column(l);
        const int sc = m_grid->treeModel()->sourceColumn(l);
        const Qt::Alignment align = col->effectiveAlignment(sc >= 0 ? m_grid->dataModel()->fieldAt(sc) : nullptr);
        p.drawText(cell.adjusted(3, 0, -3, 0), int(align | Qt::AlignVCenter) | Qt::TextSingleLine,
                   fontMetrics().elidedText(t, Qt::ElideRight, cell.width() - 6));
    }
}

} // namespace vireo::ui

/*
 * A status bar made of fixed-width text panels addressed by index. Each panel starts at its given
 * width, widens when its text needs more, and returns to that width when a shorter text is set.
 */
#include "vireo/host/TStatusBar.h"

#include <QLabel>

#include <algorithm>

namespace vireo::host {

TStatusBar::TStatusBar(const QList<int> &widths, QWidget *parent) : QStatusBar(parent), m_widths(widths)
{
    setSizeGripEnabled(false);
    for (const int width : widths) {
        auto *panel = new QLabel(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setFixedWidth(width);
        addWidget(panel);
        m_panels << panel;
    }
}

// An index outside the panels gives an empty text here and is ignored by setPanelText.
QString TStatusBar::panelText(int index) const
{
    return index >= 0 && index < m_panels.size() ? m_panels.at(index)->text() : QString();
}

void TStatusBar::setPanelText(int index, const QString &text)
{
    if (index < 0 || index >= m_panels.size())
        return;
    QLabel *panel = m_panels.at(index);
    panel->setText(text);
    // A panel keeps its width unless its text needs more (a date, a server's name), which
    // would otherwise be cut off.
    const QMargins m = panel->contentsMargins();
    const int needed = panel->fontMetrics().horizontalAdvance(text) + m.left() + m.right()
                       + 2 * (panel->frameWidth() + panel->margin()) + 2;
    // For a panel of width 100, a text needing 130 sets 130; a later one needing 80 brings it back
    // to 100.
    panel->setFixedWidth(std::max(m_widths.at(index), needed));
}

QStringList TStatusBar::panels() const
{
    QStringList texts;
    for (const QLabel *panel : m_panels)
        texts << panel->text();
    return texts;
}

} // namespace vireo::host

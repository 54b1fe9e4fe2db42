/*
 * Displays a picture with clickable areas in a frameless window cut to the picture's outline.
 * Mouse movement selects the hot spot under the pointer, which changes the hint and cursor and
 * repaints that area from a second picture. Presses are reported by spot index. The pictures,
 * spots and colour settings have to be in place before apply shapes the window.
 */
#include "vireo/host/THotForm.h"

#include "vireo/host/HotRegion.h"

#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace vireo::host {

THotForm::THotForm(QWidget *parentWindow) : QWidget(parentWindow)
{
    setObjectName(u"HotForm"_s);
    // Without tracking, Qt reports moves only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
}

void THotForm::apply()
{
    QWidget *w = window();
    // Changing window flags hides a visible window, so it has to be shown after this.
    w->setWindowFlag(Qt::FramelessWindowHint, true);
    w->setFixedSize(MaskForm.size());
    setGeometry(QRect(QPoint(0, 0), MaskForm.size()));
    m_outline = outlineRegion(MaskForm, KeyColor, Tolerance);
    // An empty region means "no mask" to Qt; a window of which nothing is visible gets a
    // region outside itself.
    w->setMask(m_outline.isEmpty() ? QRegion(-1, -1, 1, 1) : m_outline);
}

// Where spots overlap, the first in the list wins; -1 means none.
int THotForm::spotAt(const QPoint &pos) const
{
    for (int i = 0; i < HotSpots.size(); ++i) {
        if (HotSpots.at(i).Area.contains(pos))
            return i;
    }
    return -1;
}

// Repaints only the spot left and the spot entered. The index in m_hot must stay valid for
// HotSpots.
void THotForm::setHot(int index)
{
    if (index == m_hot)
        return;
    const int previous = m_hot;
    m_hot = index;
    if (previous >= 0)
        update(HotSpots.at(previous).Area);
    if (index >= 0) {
        update(HotSpots.at(index).Area);
        setToolTip(HotSpots.at(index).Hint);
        setCursor(HotSpots.at(index).Cursor);
    } else {
        setToolTip(QString());
        unsetCursor();
    }
}

void THotForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(QPoint(0, 0), Picture);
    if (m_hot >= 0 && !MaskPicture.isNull()) {
        const QRect area = HotSpots.at(m_hot).Area;
        // Source and target use the same rectangle, so MaskPicture has to line up with Picture.
        p.drawImage(area.topLeft(), MaskPicture, area);
    }
}

void THotForm::mouseMoveEvent(QMouseEvent *event)
{
    setHot(spotAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void THotForm::leaveEvent(QEvent *event)
{
    setHot(-1);
    QWidget::leaveEvent(event);
}

void THotForm::mousePressEvent(QMouseEvent *event)
{
    const int spot = spotAt(event->position().toPoint());
    if (spot >= 0)
        emit spotClicked(spot);
    if (spot < 0 && HotAreasOnly) {
        // Not the picture's click: the window has it.
        event->ignore();
        return;
    }
    event->accept();
}

// Accepts or passes on the event as a press does, but emits no spotClicked.
void THotForm::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (spotAt(event->position().toPoint()) < 0 && HotAreasOnly) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace vireo::host

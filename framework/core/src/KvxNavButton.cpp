/*
 * Draws the navigator's buttons and controls how they repeat. Glyphs are painted in code, once in
 * black and once in grey for the disabled state. Prior and next repeat while held; stopRepeat
 * breaks that off, and the mouse release switches it on again for the next press. The buttons take
 * no focus themselves, so paintEvent asks the navigator whether to draw the focus mark.
 */
#include "KvxNavButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace kvx {

namespace {

constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;
constexpr int kFocusInset = 3;

QPolygonF triangle(bool pointsLeft, qreal x)
{
    // x is the left edge in both directions: with x = 7 the left-pointing triangle has its tip at
    // (7, 8) and its base at 12.
    if (pointsLeft)
        return QPolygonF({QPointF(x + 5, 3), QPointF(x + 5, 13), QPointF(x, 8)});
    return QPolygonF({QPointF(x, 3), QPointF(x, 13), QPointF(x + 5, 8)});
}

QPixmap drawGlyph(KvxNavigateBtn kind, const QColor &color)
{
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2));
    p.setBrush(color);
    switch (kind) {
    case nbFirst:
        p.fillRect(QRectF(3, 3, 2, 10), color);
        p.drawPolygon(triangle(true, 7));
        break;
    case nbPrior: p.drawPolygon(triangle(true, 5)); break;
    case nbNext: p.drawPolygon(triangle(false, 6)); break;
    case nbLast:
        p.drawPolygon(triangle(false, 4));
        p.fillRect(QRectF(11, 3, 2, 10), color);
        break;
    case nbInsert:
        p.fillRect(QRectF(7, 3, 2, 10), color);
        p.fillRect(QRectF(3, 7, 10, 2), color);
        break;
    case nbDelete: p.fillRect(QRectF(3, 7, 10, 2), color); break;
    case nbPost: {
        // The tick is an open path; a brush would fill the area between its ends.
        p.setBrush(Qt::NoBrush);
        QPainterPath tick;
        tick.moveTo(3, 8);
        tick.lineTo(6.5, 12);
        tick.lineTo(13, 4);
        p.drawPath(tick);
        break;
    }
    case nbCancel:
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case nbSetQBE: {
        // A magnifier: a new query by example.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 3, 7, 7));
        p.drawLine(QPointF(9, 9), QPointF(13, 13));
        break;
    }
    case nbExecQBE: {
        // A magnifier with a run mark.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 2, 6, 6));
        p.drawLine(QPointF(7, 7), QPointF(10, 10));
        p.setBrush(color);
        // Without the pen the run mark keeps its exact size; the 2-pixel outline would swell it
        // into the lens.
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(9, 5), QPointF(9, 14), QPointF(14, 9.5)}));
        break;
    }
    }
    return pix;
}

} // namespace

KvxNavButton::KvxNavButton(KvxDBNavigator *navigator, KvxNavigateBtn kind)
    : QToolButton(navigator), m_navigator(navigator), m_kind(kind), m_repeats(kind == nbPrior || kind == nbNext)
{
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setIcon(glyph(kind));
    setIconSize(QSize(16, 16));
    setAutoRepeat(m_repeats);
    // While the button is held, the repeated clicks come at about 400, 500, 600 ms and so on.
    setAutoRepeatDelay(kRepeatDelayMs);
    setAutoRepeatInterval(kRepeatIntervalMs);
}

QIcon KvxNavButton::glyph(KvxNavigateBtn kind)
{
    QIcon icon;
    icon.addPixmap(drawGlyph(kind, QColor(0, 0, 0)), QIcon::Normal);
    icon.addPixmap(drawGlyph(kind, QColor(160, 160, 160)), QIcon::Disabled);
    return icon;
}

// Leaves m_repeats as it is, which is how mouseReleaseEvent knows that this button has to get its
// repetition back.
void KvxNavButton::stopRepeat()
{
    // Held down after an error the button would start over with the next mouse move.
    setAutoRepeat(false);
    setDown(false);
}

void KvxNavButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class finishes the release first, while repetition is still off.
    QToolButton::mouseReleaseEvent(event);
    if (m_repeats && !autoRepeat())
        setAutoRepeat(true);
}

void KvxNavButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    if (!m_navigator->hasFocusMark(this))
        return;
    QStylePainter p(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // Drawn inside the button's edge, 3 pixels in on each side.
    option.rect = rect().adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset);
    option.backgroundColor = palette().color(QPalette::Button);
    p.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

} // namespace kvx

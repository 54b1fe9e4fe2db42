/*
 * Shows a modal message dialog without a system frame, laid out by hand: a title bar, a coloured
 * band with an icon, the message text and up to three buttons. The constructor takes colours,
 * captions and results from the layout of the message kind, measures the wrapped text and fixes
 * the window's size from it. Since there is no frame, paintEvent draws the border and an event
 * filter on the title bar moves the window. A button ends the dialog with its own result, and Esc
 * or closing the window goes through reject to the cancel button.
 */
#include "kvx/KvxMessageForm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace kvx {

namespace {

constexpr int kWidth = 400;
constexpr int kTitleBarHeight = 22;
constexpr int kMargin = 10;
constexpr int kCircleSize = 44;
constexpr int kIconSize = 32;
constexpr int kShapeTop = kTitleBarHeight + 10;
constexpr int kShapeHeight = 30;
// 10 + 44 + 8 = 62: title and message share this left edge, just clear of the circle.
constexpr int kTextLeft = kMargin + kCircleSize + 8;
constexpr int kMessageTop = kShapeTop + kShapeHeight + 14;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 6;
// 76 + 12 + 25 + 10 = 123, the height of a form without message text; the constructor adds the
// height of the text label.
constexpr int kBaseHeight = kMessageTop + 12 + kButtonHeight + kMargin;

const QColor clBtnFace(0xF0, 0xF0, 0xF0);
const QColor clTitleBar(0x40, 0x40, 0x40);

QPixmap drawIcon(int index)
{
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    // Allocated in device pixels but drawn in logical ones: at a ratio of 2 the pixmap is 64 by
    // 64, while the coordinates below still run from 0 to 32.
    QPixmap pm(QSize(kIconSize, kIconSize) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by one so that the outline, 2 wide and centred on the edge, is not cut off.
    const QRectF box(1, 1, kIconSize - 2, kIconSize - 2);
    QFont glyphFont = QApplication::font();
    glyphFont.setBold(true);
    glyphFont.setPixelSize(22);
    switch (index) {
    case 0: { // error: a white cross on red
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(QColor(0xD0, 0x10, 0x10));
        p.drawEllipse(box);
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(22, 22));
        p.drawLine(QPointF(22, 10), QPointF(10, 22));
        break;
    }
    case 1: { // warning: a black exclamation mark on a yellow triangle
        QPainterPath triangle;
        triangle.moveTo(16, 2);
        triangle.lineTo(30, 29);
        triangle.lineTo(2, 29);
        triangle.closeSubpath();
        p.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(0xFF, 0xD8, 0x00));
        p.drawPath(triangle);
        p.setPen(QPen(Qt::black, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 11), QPointF(16, 20));
        p.drawPoint(QPointF(16, 25));
        break;
    }
    case 2:   // question: a white question mark on blue
    case 3: { // information: a white i on blue
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(QColor(0x10, 0x50, 0xC0));
        p.drawEllipse(box);
        p.setPen(Qt::white);
        p.setFont(glyphFont);
        p.drawText(box, Qt::AlignCenter, index == 2 ? u"?"_s : u"i"_s);
        break;
    }
    default:
        break;
    }
    return pm;
}

// The label shows the carriage returns of the desktop texts as line breaks.
QString displayText(QString text)
{
    // The pair goes first; replacing single carriage returns before it would turn one "\r\n" into
    // two line breaks.
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

KvxMessageForm::KvxMessageForm(MessageKind kind, const QString &text, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_kind(kind), m_layout(messageLayout(kind))
{
    setObjectName(u"KvxMessageForm"_s);
    setWindowTitle(QGuiApplication::applicationDisplayName());
    setModal(true);

    m_titleBar = new QLabel(QGuiApplication::applicationDisplayName(), this);
    m_titleBar->setObjectName(u"titleBar"_s);
    // Starts one pixel in, so the border drawn by paintEvent stays visible around the bar.
    m_titleBar->setGeometry(1, 1, kWidth - 2, kTitleBarHeight - 1);
    m_titleBar->setContentsMargins(8, 0, 8, 0);
    m_titleBar->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_titleBar->setTextFormat(Qt::PlainText);
    // Without this the label would not paint its palette's Window colour.
    m_titleBar->setAutoFillBackground(true);
    QPalette barPalette = m_titleBar->palette();
    barPalette.setColor(QPalette::Window, clTitleBar);
    barPalette.setColor(QPalette::WindowText, Qt::white);
    m_titleBar->setPalette(barPalette);
    QFont barFont = m_titleBar->font();
    barFont.setBold(true);
    m_titleBar->setFont(barFont);
    m_titleBar->installEventFilter(this);

    // The circle is taller than the band and centred on its height: its top is 32 + 15 - 22 = 25.
    // The band begins at the circle's middle, x = 32, and ends at the right margin, x = 390.
    m_circleRect = QRect(kMargin, kShapeTop + kShapeHeight / 2 - kCircleSize / 2, kCircleSize, kCircleSize);
    m_shapeRect = QRect(kMargin + kCircleSize / 2, kShapeTop, kWidth - kMargin - (kMargin + kCircleSize / 2), kShapeHeight);

    m_icon = new QLabel(this);
    m_icon->setObjectName(u"icon"_s);
    m_icon->setPixmap(imageListIcon(m_layout.icon));
    // QRect::center rounds down, here to 31 for a circle from 10 to 53. Adding 1 puts the icon at
    // x = 16, with 6 pixels free on both sides.
    m_icon->setGeometry(m_circleRect.center().x() - kIconSize / 2 + 1, m_circleRect.center().y() - kIconSize / 2 + 1,
                        kIconSize, kIconSize);

    m_titleLabel = new QLabel(m_layout.title, this);
    m_titleLabel->setObjectName(u"titleLabel"_s);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setGeometry(kTextLeft, kShapeTop, m_shapeRect.right() - kTextLeft - 4, kShapeHeight);
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette titlePalette = m_titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, m_layout.titleColor);
    m_titleLabel->setPalette(titlePalette);
    QFont titleFont = m_titleLabel->font();
    titleFont.setBold(true);
    // A font set in pixels reports a point size of -1, so its pixel size is scaled instead: 6 / 5
    // in whole numbers turns 13 into 15.
    if (titleFont.pointSizeF() > 0)
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    else
        titleFont.setPixelSize(titleFont.pixelSize() * 6 / 5);
    m_titleLabel->setFont(titleFont);

    m_messageLabel = new QLabel(this);
    m_messageLabel->setObjectName(u"messageLabel"_s);
    // Keeps text that looks like markup from being interpreted; it is shown as written.
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_messageLabel->setText(displayText(text));
    const int labelWidth = kWidth - kTextLeft - kMargin;
    // The height is measured for the wrapped text, so text, font and word wrap must be set before
    // this. Empty text takes no room at all.
    const int labelHeight = text.isEmpty() ? 0 : m_messageLabel->heightForWidth(labelWidth);
    m_messageLabel->setGeometry(kTextLeft, kMessageTop, labelWidth, labelHeight);

    const int height = kBaseHeight + labelHeight;
    setFixedSize(kWidth, height);

    // Buttons 1, 2, 3 left to right, anchored to the bottom-right corner.
    for (int i = 0; i < 3; ++i) {
        const MessageButton &spec = m_layout.buttons[i];
        auto *button = new QPushButton(spec.caption, this);
        button->setObjectName(u"button%1"_s.arg(i + 1));
        // Gives x = 138, 224 and 310, the last button ending at the margin, 390. A hidden button
        // keeps its place, so the visible ones do not shift.
        const int x = kWidth - kMargin - (3 - i) * kButtonWidth - (2 - i) * kButtonGap;
        button->setGeometry(x, height - kMargin - kButtonHeight, kButtonWidth, kButtonHeight);
        button->setVisible(spec.visible);
        // A hidden button is also disabled, which is what reject tests before it clicks the cancel
        // button.
        button->setEnabled(spec.visible);
        button->setAutoDefault(spec.visible);
        const int result = spec.result;
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        m_buttons[i] = button;
    }
    QPushButton *defaultButton = button(m_layout.defaultButton);
    defaultButton->setDefault(true);
    setFocusProxy(defaultButton);
}

int KvxMessageForm::baseHeight() { return kBaseHeight; }

int KvxMessageForm::formWidth() { return kWidth; }

QPixmap KvxMessageForm::imageListIcon(int index)
{
    // The icon numbers run from 0 to 3; others give a null pixmap.
    if (index < 0 || index > 3)
        return QPixmap();
    return drawIcon(index);
}

// Centres on the frame of the window, its title bar included. Null leaves the form where it is.
void KvxMessageForm::centreOn(const QWidget *window)
{
    if (!window)
        return;
    const QRect frame = window->frameGeometry();
    QRect mine(QPoint(0, 0), size());
    mine.moveCenter(frame.center());
    move(mine.topLeft());
}

// Clicks the cancel button instead of calling the base class, so the dialog ends with that
// button's result. If the button is disabled, the dialog stays open and the user has to choose.
void KvxMessageForm::reject()
{
    QPushButton *cancel = button(m_layout.cancelButton);
    if (cancel->isEnabled())
        cancel->click();
}

void KvxMessageForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), clBtnFace);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen reaches one pixel past the rectangle's size, hence the smaller
    // rectangle.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // Switched on after the border, which stays a sharp line, and before the round shapes.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_layout.shapeColor);
    p.drawRoundedRect(QRectF(m_shapeRect), kShapeHeight / 2.0, kShapeHeight / 2.0);
    p.drawEllipse(QRectF(m_circleRect));
}

void KvxMessageForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Set after the base class has handled the event, so that the default button has the focus
    // when the form appears.
    button(m_layout.defaultButton)->setFocus(Qt::ActiveWindowFocusReason);
}

bool KvxMessageForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_titleBar) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() == Qt::LeftButton) {
                m_dragging = true;
                // The distance from the window's corner to the pointer; keeping it constant during
                // the move stops the window from jumping to the pointer.
                m_dragOffset = e->globalPosition().toPoint() - frameGeometry().topLeft();
                return true;
            }
            break;
        }
        case QEvent::MouseMove: {
            auto *e = static_cast<QMouseEvent *>(event);
            // The button state is tested besides the flag, so a release that never arrived here
            // does not leave the window following the pointer.
            if (m_dragging && (e->buttons() & Qt::LeftButton)) {
                move(e->globalPosition().toPoint() - m_dragOffset);
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kvx

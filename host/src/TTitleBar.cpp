#include "vireo/host/TTitleBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace vireo::host {

TTitleBar::TTitleBar(const QString &title, QWidget *parent) : QFrame(parent)
{
    setObjectName(u"TitleBar"_s);
    setFocusPolicy(Qt::ClickFocus);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0, 0, 128));
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(6, 2, 2, 2);
    m_title = new QLabel(title, this);
    m_title->setObjectName(u"lblTitulo"_s);
    // A style sheet on the window would give the label its own black text on the navy bar.
    m_title->setStyleSheet(u"color: white;"_s);
    QFont f = m_title->font();
    f.setBold(true);
    m_title->setFont(f);
    m_layout->addWidget(m_title, 1);
    setMinimumHeight(22);
}

QString TTitleBar::title() const { return m_title->text(); }

void TTitleBar::addButton(QWidget *button) { m_layout->addWidget(button); }

void TTitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        // The window manager moves the window where it can (it knows the screen's edges and
        // a frameless window's move request); elsewhere the bar follows the mouse itself.
        QWindow *handle = window()->windowHandle();
        if (handle && handle->startSystemMove())
            return;
        m_dragging = true;
        m_grab = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
        return;
    }
    QFrame::mousePressEvent(event);
}

void TTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        window()->move(event->globalPosition().toPoint() - m_grab);
        event->accept();
        return;
    }
    QFrame::mouseMoveEvent(event);
}

void TTitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QFrame::mouseReleaseEvent(event);
}

void centreOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace vireo::host

/*
 * Watches for modal windows with a 10 ms timer and answers each with a scripted or standing
 * action. poll() notices a window and queues its step, and eventFilter() forgets the window when
 * it hides, so that its return is noticed again. m_last links the two: it holds the window already
 * dealt with. All of this needs a running event loop.
 */
#include "vireo/test/ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMetaObject>

#include <utility>

namespace vireo::test {

ModalDriver::ModalDriver(int timeoutMs)
{
    connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
    m_poll.start(10);
    if (timeoutMs > 0) {
        m_watchdog.setSingleShot(true);
        connect(&m_watchdog, &QTimer::timeout, this, [this] {
            m_timedOut = true;
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
        });
        m_watchdog.start(timeoutMs);
    }
}

// The timers started by the other constructor fire only from the event loop, so m_action is set
// before the first poll.
ModalDriver::ModalDriver(Step action, int timeoutMs) : ModalDriver(timeoutMs) { m_action = std::move(action); }

ModalDriver &ModalDriver::then(Step step)
{
    m_steps.push_back(std::move(step));
    return *this;
}

ModalDriver &ModalDriver::cancel() { return then(&ModalDriver::reject); }

void ModalDriver::reject(QWidget *window)
{
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->reject();
    else
        window->close();
}

void ModalDriver::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal) {
        m_last = nullptr;
        return;
    }
    // Still the window already answered; without this test each tick would use up another step.
    if (modal == m_last)
        return;
    m_last = modal;
    // Hidden, the same window shown again counts as a new appearance.
    modal->installEventFilter(this);
    m_seen << modal->objectName();
    Step step;
    if (!m_steps.empty()) {
        step = std::move(m_steps.front());
        m_steps.pop_front();
    } else if (m_action) {
        step = m_action;
    } else {
        ++m_unexpected;
        step = &ModalDriver::reject;
    }
    // The window may be deleted or hidden before the queued call runs. Its step is then used up
    // without running, and m_handled stays as it was.
    QPointer<QWidget> target = modal;
    QMetaObject::invokeMethod(
        this,
        [this, target, step] {
            if (target && target->isVisible()) {
                ++m_handled;
                step(target);
            }
        },
        Qt::QueuedConnection);
}

bool ModalDriver::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && watched == m_last) {
        watched->removeEventFilter(this);
        m_last = nullptr;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vireo::test

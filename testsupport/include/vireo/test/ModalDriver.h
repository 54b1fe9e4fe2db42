#pragma once

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

namespace vireo::test {

// Drives modal dialogs in GUI tests: acts on each new modal window (QApplication's active
// modal widget) once it is up. The action runs queued, outside the polling timer's slot, since
// a nested exec() inside that slot hangs. A modal window still open when the time-out runs out
// is closed, so the test fails (timedOut()) instead of hanging.
//
//     vireo::test::ModalDriver driver([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
//     EXPECT_EQ(dialog.exec(), QDialog::Rejected);
//     EXPECT_FALSE(driver.timedOut());
//
// Header-only: a GUI test links Qt Widgets already.
class ModalDriver : public QObject
{
public:
    explicit ModalDriver(std::function<void(QWidget *)> action, int timeoutMs = 10000) : m_action(std::move(action))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] { poll(); });
        m_poll.start(10);
        m_watchdog.setSingleShot(true);
        connect(&m_watchdog, &QTimer::timeout, this, [this] {
            m_timedOut = true;
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
        });
        m_watchdog.start(timeoutMs);
    }

    bool timedOut() const { return m_timedOut; }
    // How many modal windows the action ran on.
    int handled() const { return m_handled; }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last)
            return;
        m_last = modal;
        QPointer<QWidget> target = modal;
        QMetaObject::invokeMethod(
            this,
            [this, target] {
                if (target && target->isVisible()) {
                    ++m_handled;
                    m_action(target);
                }
            },
            Qt::QueuedConnection);
    }

    std::function<void(QWidget *)> m_action;
    QTimer m_poll;
    QTimer m_watchdog;
    QPointer<QWidget> m_last;
    int m_handled = 0;
    bool m_timedOut = false;
};

} // namespace vireo::test

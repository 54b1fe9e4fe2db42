#pragma once

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

namespace vireo::test {

// Drives modal windows in GUI tests. Each appearance of a modal window (QApplication's active
// modal widget: a new one, an outer one active again, or the same one shown again) takes the
// next step of the script; with the script used up, the standing action runs, and without one
// the window is rejected and counted as unexpected, so a test fails instead of hanging. Steps
// run queued, outside the polling timer's slot, since a nested exec() inside that slot hangs.
// With a time-out, a modal window still open when it runs out is closed (timedOut()).
//
//     vireo::test::ModalDriver driver([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
//     EXPECT_EQ(dialog.exec(), QDialog::Rejected);
//     EXPECT_FALSE(driver.timedOut());
//
//     vireo::test::ModalDriver script;
//     script.then(fillIn).cancel();
class ModalDriver : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;

    // A script of steps given with then(); no time-out unless one is given.
    explicit ModalDriver(int timeoutMs = 0);
    // The same action on every modal window. The time-out only keeps a lost window from
    // hanging the run: it counts from here, with the suite loading every core.
    explicit ModalDriver(Step action, int timeoutMs = 120000);

    ModalDriver &then(Step step);
    // Closes the next window unconfirmed.
    ModalDriver &cancel();

    bool timedOut() const { return m_timedOut; }
    // How many modal windows a step or the action ran on.
    int handled() const { return m_handled; }
    int pending() const { return int(m_steps.size()); }
    int unexpected() const { return m_unexpected; }
    // Object names of the windows met, in order.
    const QStringList &seen() const { return m_seen; }

    // Rejects a dialog, closes any other window.
    static void reject(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void poll();

    std::deque<Step> m_steps;
    Step m_action;
    QTimer m_poll;
    QTimer m_watchdog;
    QPointer<QWidget> m_last;
    QStringList m_seen;
    int m_handled = 0;
    int m_unexpected = 0;
    bool m_timedOut = false;
};

} // namespace vireo::test

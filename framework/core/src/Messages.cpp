/*
 * Shows messages and returns the user's answer, with some helpers for windows and processes. The
 * Show functions meet in ShowMessageOfKind, which first stops other windows from staying on top
 * and then chooses who answers: the current recorder, the stray list when nobody can see a window,
 * or a real dialog. A recorder that lets windows show is told the dialog's answer afterwards.
 */
#include "kvx/Messages.h"

#include "kvx/KvxMessageForm.h"
#include "kvx/MessageRecorder.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace kvx {

namespace {

QApplication *widgetApplication() { return qobject_cast<QApplication *>(QCoreApplication::instance()); }

// No display a person looks at: a window would wait for ever.
bool nobodyCanAnswer()
{
    if (!widgetApplication())
        return true;
    const QString platform = QGuiApplication::platformName();
    return platform == u"offscreen"_s || platform == u"minimal"_s;
}

QWidget *mainWindow()
{
    if (!widgetApplication())
        return nullptr;
    QWidget *found = nullptr;
    // The active main window wins; otherwise the first visible one is taken, and null is returned
    // when there is none.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QMainWindow *>(w) || !w->isVisible())
            continue;
        if (w->isActiveWindow())
            return w;
        if (!found)
            found = w;
    }
    return found;
}

// A server-raised user error ("ORA-20001: text" and a trailing "ORA-06512: at ..." line) shows
// only the application's text.
QString errorDisplayText(const QString &text)
{
    // For "ORA-20001: No stock", a line break and "ORA-06512: at ...", p is 0, start is 11 and q
    // is 20, so 20 - 11 - 1 = 8 characters remain: "No stock". Anything before the code is dropped
    // too.
    const qsizetype p = text.indexOf(u"ORA-2"_s);
    if (p < 0)
        return text;
    const qsizetype start = p + 11; // past the code, its colon and the blank
    const qsizetype q = text.indexOf(u"ORA-06512"_s, start);
    if (q < 0)
        return text.mid(start);
    // When the second code follows at once, q equals start and the length would be -1, which mid()
    // reads as everything up to the end; hence the floor of 0.
    return text.mid(start, std::max<qsizetype>(0, q - start - 1)); // without the line break before it
}

int showWindow(MessageKind kind, const QString &text)
{
    QWidget *main = mainWindow();
    // An open modal dialog becomes the parent, so that the message stands above it; the main
    // window serves only when there is none.
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent)
        parent = main;
    // Freed in every case; the guard is null when the parent went away during exec().
    struct Guard
    {
        QPointer<KvxMessageForm> form;
        ~Guard() { delete form; }
    } guard{new KvxMessageForm(kind, text, parent)};
    if (main)
        guard.form->centreOn(main);
    return guard.form->exec();
}

} // namespace

int ShowMessageOfKind(MessageKind kind, const QString &text)
{
    // Comes before any dialog, because a window that stays on top could cover the message while it
    // waits.
    FechaJanelasAtivas();
    const QString shown = kind == MessageKind::Error ? errorDisplayText(text) : text;
    MessageRecorder *recorder = MessageRecorder::current();
    if (recorder && !(recorder->showsWindows() && widgetApplication()))
        return recorder->answer(kind, shown);
    // A recorder that shows windows skips this test, so its dialog opens even on the offscreen
    // platform and something there has to close it.
    if (!recorder && nobodyCanAnswer())
        return MessageRecorder::answerStray(kind, shown);
    const int result = showWindow(kind, shown);
    if (recorder)
        recorder->record(kind, shown, result);
    return result;
}

int ShowError(const QString &text) { return ShowMessageOfKind(MessageKind::Error, text); }

int ShowMessage(const QString &text) { return ShowMessageOfKind(MessageKind::Message, text); }

int ShowWarning(const QString &text) { return ShowMessageOfKind(MessageKind::Warning, text); }

int ShowQuestion(const QString &text) { return ShowMessageOfKind(MessageKind::Question, text); }

int ShowConfirmation(const QString &text) { return ShowMessageOfKind(MessageKind::Confirmation, text); }

int ShowErrorConfirmation(const QString &text) { return ShowMessageOfKind(MessageKind::ErrorConfirmation, text); }

void FechaJanelasAtivas()
{
    if (!widgetApplication())
        return;
    const QWidget *main = mainWindow();
    const QString mainName = main ? main->objectName() : QString();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !(w->windowFlags() & Qt::WindowStaysOnTopHint))
            continue;
        // The main window keeps its flag, recognised by pointer or by a shared object name.
        if (main && (w == main || (!mainName.isEmpty() && w->objectName() == mainName)))
            continue;
        const Qt::WindowFlags flags = w->windowFlags() & ~Qt::WindowStaysOnTopHint;
        if (QWindow *native = w->windowHandle()) {
            // setWindowFlags() would hide the window (and end a dialog's exec()); change the
            // native window in place instead.
            w->overrideWindowFlags(flags);
            native->setFlags(flags);
        } else {
            // setWindowFlags() hides the widget, so it has to be shown again.
            w->setWindowFlags(flags);
            w->show();
        }
        QCoreApplication::processEvents();
    }
}

int WinExecute(const QString &commandLine, int showMode)
{
    Q_UNUSED(showMode);
    QStringList args = QProcess::splitCommand(commandLine);
    if (args.isEmpty())
        return -1;
    const QString program = args.takeFirst();
    // 0 means only that the program was started; nothing waits for it or reads its exit code.
    return QProcess::startDetached(program, args) ? 0 : -1;
}

bool WinSwitchTo(const QString &captionPrefix)
{
    if (!widgetApplication())
        return false;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->windowTitle().startsWith(captionPrefix, Qt::CaseInsensitive))
            continue;
        // Only the minimised bit is cleared, so a window that was maximised before comes back
        // maximised.
        if (w->isMinimized())
            w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        w->raise();
        w->activateWindow();
        return true;
    }
    return false;
}

QPoint AbsolutePosition(const QWidget *control)
{
    return control ? control->mapToGlobal(QPoint(0, 0)) : QPoint();
}

} // namespace kvx

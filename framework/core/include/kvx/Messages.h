#pragma once

#include <QPoint>
#include <QString>

class QWidget;

namespace kvx {

enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// Which of the six message functions shows a message.
enum class MessageKind { Error, Message, Warning, Question, Confirmation, ErrorConfirmation };

// Every user message of the system goes through these. Each shows the message window modally
// and returns the modal result of the button pressed (see MessageLayout.h for the buttons).
// Tests answer them with a MessageRecorder instead of a person.
int ShowError(const QString &text);
int ShowMessage(const QString &text);
int ShowWarning(const QString &text);
int ShowQuestion(const QString &text);
int ShowConfirmation(const QString &text);
int ShowErrorConfirmation(const QString &text);

// The message function of a kind.
int ShowMessageOfKind(MessageKind kind, const QString &text);

// Switches every visible stay-on-top top-level window other than the main window to a normal
// window, so that none of them hides a message. The change is permanent.
void FechaJanelasAtivas();

// Starts a program without waiting for it; 0 when it started, -1 otherwise. The command line is
// split like a shell's words (quotes group) but no shell runs it. showMode is the window show
// mode of the desktop platform, which a Qt process cannot pass on.
int WinExecute(const QString &commandLine, int showMode = 1);

// Looks for a top-level window of this application whose title starts with captionPrefix
// (case-insensitive); restores it when minimised, raises and activates it. True when found.
bool WinSwitchTo(const QString &captionPrefix);

// Screen position of the control's top-left corner.
QPoint AbsolutePosition(const QWidget *control);

} // namespace kvx

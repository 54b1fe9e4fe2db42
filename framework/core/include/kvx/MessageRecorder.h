#pragma once

#include "kvx/Messages.h"

#include <QList>
#include <QString>

#include <deque>

namespace kvx {

struct RecordedMessage
{
    MessageKind kind;
    QString text;       // as shown (ShowError's server-message trimming applied)
    int result;         // what the function returned
    bool unexpected;    // see MessageRecorder::unexpected()
};

// The test seam of the message functions. While a recorder is alive, ShowError and its kin show
// no window: each message is recorded and answered from the queue of answerNext(), or with the
// result of the kind's default button when the queue is empty.
//
//     kvx::MessageRecorder rec;
//     rec.answerNext(kvx::mrNo);
//     ... code that calls ShowConfirmation ...
//     EXPECT_EQ(rec.messages().at(0).kind, kvx::MessageKind::Confirmation);
//     EXPECT_FALSE(rec.unexpected()) << rec.summary().toStdString();
//
// A message is marked unexpected (and answered with the default button's result) when
//   - the recorder is strict (setStrict()) and no answer was queued for it, or
//   - the queued answer is none of the message's buttons (mrNo for a ShowError, say).
// unexpected() tells whether any message was; a strict test checks it at its end, together
// with pendingAnswers() == 0 when every queued answer must have been used.
//
// With no recorder, when nobody can answer a window (no QApplication, or Qt's offscreen or
// minimal platform, as under the tests) a message is not shown either: it is written to stderr,
// kept in strayMessages() and answered with the default button's result.
//
// Recorders nest; the youngest one answers. User-interface thread only.
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    // Queues the answer to the next message not yet answered.
    void answerNext(int result);
    void setStrict(bool strict = true) { m_strict = strict; }
    bool isStrict() const { return m_strict; }
    // Shows the real message windows (answered by whoever drives them) and records them with
    // the window's result; queued answers are not used. For tests of the window itself.
    void setShowWindows(bool show = true) { m_showWindows = show; }
    bool showsWindows() const { return m_showWindows; }

    const QList<RecordedMessage> &messages() const { return m_messages; }
    QStringList texts() const;
    bool unexpected() const;
    int pendingAnswers() const { return int(m_answers.size()); }
    // One line per message (kind, result, text, unexpected mark), for failure output.
    QString summary() const;
    void clear();

    // The recorder that answers now, if any.
    static MessageRecorder *current();
    // Messages that came with no recorder while nobody could answer a window.
    static QList<RecordedMessage> strayMessages();
    static void clearStrayMessages();

    // Used by the message functions.
    int answer(MessageKind kind, const QString &text);
    void record(MessageKind kind, const QString &text, int result);
    static int answerStray(MessageKind kind, const QString &text);

private:
    MessageRecorder *m_previous = nullptr;
    std::deque<int> m_answers;
    QList<RecordedMessage> m_messages;
    bool m_strict = false;
    bool m_showWindows = false;
};

QString messageKindName(MessageKind kind);

} // namespace kvx

/*
 * Lets messages be answered and kept without a person at the screen. Recorders chain through
 * m_previous with the newest as g_current; answer takes the next queued result, checks it against
 * the message's layout, and stores what was said and returned. Messages that arrive with no
 * recorder to take them go to a separate stray list, which outlives the recorders.
 */
#include "kvx/MessageRecorder.h"

#include "kvx/MessageLayout.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace kvx {

namespace {

// The newest live recorder, or null; the chain does not own its members.
MessageRecorder *g_current = nullptr;

QList<RecordedMessage> &strays()
{
    static QList<RecordedMessage> list;
    return list;
}

} // namespace

QString messageKindName(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error:
        return u"ShowError"_s;
    case MessageKind::Message:
        return u"ShowMessage"_s;
    case MessageKind::Warning:
        return u"ShowWarning"_s;
    case MessageKind::Question:
        return u"ShowQuestion"_s;
    case MessageKind::Confirmation:
        return u"ShowConfirmation"_s;
    case MessageKind::ErrorConfirmation:
        return u"ShowErrorConfirmation"_s;
    }
    return QString();
}

MessageRecorder::MessageRecorder() : m_previous(g_current) { g_current = this; }

MessageRecorder::~MessageRecorder()
{
    // Recorders are scoped objects; an older one going first would be a test's own mistake,
    // and unlinking keeps the chain sound anyway.
    if (g_current == this) {
        g_current = m_previous;
        return;
    }
    // With A, B and C created in that order and B destroyed first, C is linked straight to A and
    // stays current.
    for (MessageRecorder *r = g_current; r; r = r->m_previous) {
        if (r->m_previous == this) {
            r->m_previous = m_previous;
            break;
        }
    }
}

void MessageRecorder::answerNext(int result) { m_answers.push_back(result); }

QStringList MessageRecorder::texts() const
{
    QStringList list;
    for (const RecordedMessage &m : m_messages)
        list << m.text;
    return list;
}

bool MessageRecorder::unexpected() const
{
    for (const RecordedMessage &m : m_messages) {
        if (m.unexpected)
            return true;
    }
    return false;
}

QString MessageRecorder::summary() const
{
    QStringList lines;
    for (const RecordedMessage &m : m_messages) {
        // The text goes in last, so that a %1 inside it is not taken for a placeholder.
        lines << u"%1%2 -> %3: %4"_s.arg(m.unexpected ? u"UNEXPECTED "_s : QString(), messageKindName(m.kind))
                     .arg(m.result)
                     .arg(m.text);
    }
    if (!m_answers.empty())
        lines << u"%1 queued answer(s) not used"_s.arg(m_answers.size());
    return lines.join(u'\n');
}

void MessageRecorder::clear()
{
    m_messages.clear();
    m_answers.clear();
}

MessageRecorder *MessageRecorder::current() { return g_current; }

QList<RecordedMessage> MessageRecorder::strayMessages() { return strays(); }

void MessageRecorder::clearStrayMessages() { strays().clear(); }

int MessageRecorder::answer(MessageKind kind, const QString &text)
{
    const MessageLayout layout = messageLayout(kind);
    int result = layout.defaultResult();
    bool unexpected = false;
    // A queued answer is used up even when the layout has no visible button for it: mrYes queued
    // for an error message, which offers just mrOk, is dropped, the default is returned and the
    // entry is marked unexpected. An empty queue is marked only in strict mode.
    if (!m_answers.empty()) {
        const int queued = m_answers.front();
        m_answers.pop_front();
        if (layout.offers(queued))
            result = queued;
        else
            unexpected = true;
    } else if (m_strict) {
        unexpected = true;
    }
    m_messages.append({kind, text, result, unexpected});
    return result;
}

void MessageRecorder::record(MessageKind kind, const QString &text, int result)
{
    // The answer came from a real window, so the queue is left alone and the entry is never
    // unexpected.
    m_messages.append({kind, text, result, false});
}

int MessageRecorder::answerStray(MessageKind kind, const QString &text)
{
    // There is no queue to consult; the caller gets the default result and goes on instead of
    // waiting.
    const int result = messageLayout(kind).defaultResult();
    qCritical().noquote() << u"Unexpected message (no MessageRecorder and nobody to answer it): %1: %2"_s
                                 .arg(messageKindName(kind), text);
    strays().append({kind, text, result, true});
    return result;
}

} // namespace kvx

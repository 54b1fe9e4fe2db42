/*
 * Edits a bound field as plain text of several lines. Typed characters, Enter and pasted text go
 * through insertTyped, which applies the case, the character filter and the length limit. Text set
 * by showField goes round it, with m_loading up so that it does not count as an edit.
 */
#include "vireo/ui/DBMemo.h"

#include "vireo/db/DataSet.h"
#include "vireo/db/Field.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

using namespace Qt::StringLiterals;

namespace vireo::ui {

DBMemo::DBMemo(QWidget *parent) : QPlainTextEdit(parent), DataAware(this)
{
    setTabChangesFocus(true);
    m_link->onRead = [this] { showField(); };
    m_link->onWrite = [this] {
        if (db::Field *f = m_link->field())
            f->setText(toPlainText());
    };
    m_link->onStateChanged = [this] { QPlainTextEdit::setReadOnly(m_link->showsReadOnly()); };
    m_link->onSelectAll = [this] { selectAll(); };
    m_link->acceptsCharacter = [this](QChar c) { return m_filter.accepts(c); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            m_link->controlEdited();
    });
    // Run once by hand, so the read-only state does not wait for the first report from the link.
    m_link->onStateChanged();
}

// The control's own limit wins over the size of a text field; 0 means no limit.
int DBMemo::effectiveMaxLength() const
{
    if (m_maxLength > 0)
        return m_maxLength;
    const db::Field *f = m_link->field();
    return f && f->isText() ? f->size() : 0;
}

void DBMemo::showField()
{
    const db::Field *f = m_link->field();
    m_loading = true;
    setPlainText(f ? f->text() : QString());
    m_loading = false;
}

void DBMemo::insertTyped(const QString &text)
{
    QString t = m_filter.applyCase(text);
    QString accepted;
    for (const QChar c : t)
        if (c == u'\n' || m_filter.accepts(c))
            accepted += c;
    const int max = effectiveMaxLength();
    if (max > 0) {
        // The selection is about to be replaced, so its length counts as room: with a limit of 10
        // and 9 characters, 3 of them selected, 4 may go in.
        const int room = max - int(toPlainText().size()) + int(textCursor().selectedText().size());
        if (room <= 0)
            return;
        accepted.truncate(room);
    }
    if (!accepted.isEmpty() || textCursor().hasSelection())
        insertPlainText(accepted);
}

void DBMemo::keyPressEvent(QKeyEvent *event)
{
    if (m_link->keyPress(event, true))
        return;
    const QChar typed = FieldDataLink::typedCharacter(event);
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Inserted here because the base class would skip the filter and the limit. Enter with Ctrl is
    // left to the base class.
    if (!typed.isNull() || (enter && !(event->modifiers() & Qt::ControlModifier))) {
        insertTyped(enter ? u"\n"_s : QString(typed));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// Qt brings both pasted and dropped text through here.
void DBMemo::insertFromMimeData(const QMimeData *source)
{
    if (source && source->hasText())
        insertTyped(source->text());
}

void DBMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    m_link->leave(event);
}

} // namespace vireo::ui

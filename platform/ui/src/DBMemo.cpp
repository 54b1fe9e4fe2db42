#include "vireo/ui/DBMemo.h"

#include "vireo/db/DataSet.h"
#include "vireo/db/Field.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace vireo::ui {

DBMemo::DBMemo(QWidget *parent) : QPlainTextEdit(parent), m_link(new FieldDataLink(this))
{
    setTabChangesFocus(true);
    m_link->onRead = [this] { showField(); };
    m_link->onWrite = [this] {
        if (db::Field *f = m_link->field())
            f->setText(toPlainText());
    };
    m_link->onStateChanged = [this] { updateReadOnly(); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        if (!m_link->isEditing() && !m_link->edit()) {
            m_link->reset();
            return;
        }
        m_link->setModified();
    });
    updateReadOnly();
}

int DBMemo::effectiveMaxLength() const
{
    if (m_maxLength > 0)
        return m_maxLength;
    const db::Field *f = m_link->field();
    return f && f->isText() ? f->size() : 0;
}

void DBMemo::setReadOnly(bool readOnly)
{
    m_link->setReadOnly(readOnly);
    updateReadOnly();
}

void DBMemo::updateReadOnly()
{
    const db::Field *f = m_link->field();
    QPlainTextEdit::setReadOnly(m_link->isReadOnly() || (f && f->isReadOnly()));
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
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_link->isModified()) {
        m_link->reset();
        event->accept();
        return;
    }
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const QString t = event->text();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool printable = !t.isEmpty() && t.at(0).isPrint();
    const bool changes = printable || enter || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete
                         || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)
                         || event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo);
    if (changes && !m_link->edit()) {
        event->accept();
        return;
    }
    if (printable || (enter && !(event->modifiers() & Qt::ControlModifier))) {
        insertTyped(enter ? QStringLiteral("\n") : t);
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DBMemo::insertFromMimeData(const QMimeData *source)
{
    if (source && source->hasText())
        insertTyped(source->text());
}

void DBMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        m_link->commit();
}

} // namespace vireo::ui

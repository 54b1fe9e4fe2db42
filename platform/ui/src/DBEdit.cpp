#include "vireo/ui/DBEdit.h"

#include "vireo/db/DataSet.h"
#include "vireo/db/Field.h"

#include <QKeyEvent>
#include <QValidator>

namespace vireo::ui {

namespace {

// Applies the edit's text filter to every change, typed or pasted.
class FilterValidator : public QValidator
{
public:
    FilterValidator(const TextFilter &filter, QObject *parent) : QValidator(parent), m_filter(filter) {}
    State validate(QString &input, int &) const override { return m_filter.filter(input) ? Acceptable : Invalid; }

private:
    const TextFilter &m_filter;
};

} // namespace

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent), m_link(new FieldDataLink(this))
{
    setValidator(new FilterValidator(m_filter, this));
    m_link->onRead = [this] { showField(); };
    m_link->onWrite = [this] { writeField(); };
    m_link->onStateChanged = [this] { updateReadOnly(); };
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (m_loading)
            return;
        // A change that came another way than a key (a menu's paste): edit mode now.
        if (!m_link->isEditing() && !m_link->edit()) {
            m_link->reset();
            return;
        }
        m_link->setModified();
    });
    updateReadOnly();
}

void DBEdit::setReadOnly(bool readOnly)
{
    m_link->setReadOnly(readOnly);
    updateReadOnly();
}

void DBEdit::updateReadOnly()
{
    const db::Field *f = m_link->field();
    const bool readOnly = m_link->isReadOnly() || (f && f->isReadOnly());
    if (readOnly != isReadOnly())
        QLineEdit::setReadOnly(readOnly);
    // Setting the length sets the text again (losing the selection): only when it changes.
    int length = 32767;
    if (f && f->isText() && f->size() > 0 && f->dataType() != db::FieldType::Memo)
        length = f->size();
    if (inputMask().isEmpty() && length != maxLength())
        setMaxLength(length);
    const Qt::Alignment align = (f && f->isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    if (align != alignment())
        setAlignment(align);
}

void DBEdit::showField()
{
    const db::Field *f = m_link->field();
    m_loading = true;
    if (!f)
        setText(QString());
    else
        setText(hasFocus() && m_link->canModify() ? f->text() : f->displayText());
    m_loading = false;
}

void DBEdit::writeField()
{
    if (db::Field *f = m_link->field())
        f->setText(text());
}

bool DBEdit::changesText(const QKeyEvent *event) const
{
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Undo)
        || event->matches(QKeySequence::Redo) || event->matches(QKeySequence::DeleteEndOfWord)
        || event->matches(QKeySequence::DeleteStartOfWord) || event->matches(QKeySequence::DeleteEndOfLine))
        return true;
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        return true;
    const QString t = event->text();
    return !t.isEmpty() && t.at(0).isPrint();
}

void DBEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_link->isModified()) {
        m_link->reset();
        selectAll();
        event->accept();
        return;
    }
    if (!isReadOnly() && changesText(event)) {
        const QString t = event->text();
        if (!t.isEmpty() && t.at(0).isPrint()) {
            QString typed = t;
            if (!m_filter.filter(typed)) {
                event->accept(); // a refused character: nothing happens
                return;
            }
        }
        if (!m_link->edit()) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void DBEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (!m_link->isModified() && m_link->field() && m_link->canModify()) {
        const int cursor = cursorPosition();
        showField();
        setCursorPosition(std::min(cursor, int(text().size())));
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
            selectAll();
    }
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason)
        return;
    if (m_link->commit() && !m_link->isModified())
        showField();
}

} // namespace vireo::ui

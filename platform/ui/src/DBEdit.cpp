/*
 * Ties a line edit to a data field through the callbacks of m_link. The link calls showField() to
 * read, writeField() to write and updateReadOnly() when its state changes, and typing is reported
 * back to it through controlEdited. Key presses go to the link first and reach QLineEdit only if
 * it does not take them.
 */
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
    // filter() may alter the input, which is how typed letters change case. Invalid refuses the
    // whole change, so one bad character rejects an entire paste.
    State validate(QString &input, int &) const override { return m_filter.filter(input) ? Acceptable : Invalid; }

private:
    // A reference, so later changes to the edit's filter take effect at once.
    const TextFilter &m_filter;
};

} // namespace

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent), DataAware(this)
{
    setValidator(new FilterValidator(m_filter, this));
    m_link->onRead = [this] { showField(); };
    m_link->onWrite = [this] { writeField(); };
    m_link->onStateChanged = [this] { updateReadOnly(); };
    m_link->onSelectAll = [this] { selectAll(); };
    m_link->acceptsCharacter = [this](QChar c) {
        QString typed(c);
        return m_filter.filter(typed);
    };
    // textEdited comes only from the user's changes, so setText() in showField() does not count as
    // an edit.
    connect(this, &QLineEdit::textEdited, m_link, &FieldDataLink::controlEdited);
    updateReadOnly();
}

void DBEdit::updateReadOnly()
{
    const db::Field *f = m_link->field();
    const bool readOnly = m_link->showsReadOnly();
    if (readOnly != isReadOnly())
        QLineEdit::setReadOnly(readOnly);
    // Setting the length sets the text again (losing the selection): only when it changes.
    int length = 32767;
    // A text field of size 30 limits typing to 30 characters; memos and fields without a size keep
    // 32767.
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
    // The editing text appears only while the user is in the edit and may change the field;
    // otherwise the display text does.
    if (!f)
        setText(QString());
    else
        setText(hasFocus() && m_link->canModify() ? f->text() : f->displayText());
}

void DBEdit::writeField()
{
    if (db::Field *f = m_link->field())
        f->setText(text());
}

void DBEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_link->keyPress(event))
        return;
    QLineEdit::keyPressEvent(event);
}

void DBEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    const int cursor = cursorPosition();
    // enter() can replace the text, so the cursor is saved first and clamped: position 8 becomes 5
    // in a text of 5 characters.
    if (m_link->enter()) {
        setCursorPosition(std::min(cursor, int(text().size())));
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
            selectAll();
    }
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    m_link->leave(event);
}

} // namespace vireo::ui

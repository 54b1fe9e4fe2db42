/*
 * Ties one edit control to one field of a data source: values reach the control through onRead,
 * and typed text goes back through onWrite. keyPress() judges a key before the control acts on it,
 * controlEdited() marks text as typed, and commit() writes it when the control is left or the
 * source is about to post. Three flags steer this: m_modified marks typed text not yet written,
 * m_writing holds back reading during a write, and m_editing keeps the typed text while edit mode
 * starts. The field is looked up by name at each use, so no field pointer can outlive a change of
 * data set.
 */
#include "vireo/ui/FieldDataLink.h"

#include "vireo/db/Abort.h"
#include "vireo/db/DataSet.h"
#include "vireo/db/Field.h"
#include "vireo/ui/UiMessages.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vireo::ui {

FieldDataLink::FieldDataLink(QWidget *control) : QObject(control), m_control(control) {}

FieldDataLink::~FieldDataLink()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
}

void FieldDataLink::setDataSource(db::DataSource *source)
{
    if (source == m_source)
        return;
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    connectSource();
    // Text typed for the old source must not be written to the new one, so the mark goes before
    // anything is read. The state handler runs ahead of read(), as it does in the other handlers
    // that call both.
    m_modified = false;
    stateChanged();
    read();
}

// Unwritten text is dropped, since it belonged to the former field.
void FieldDataLink::setFieldName(const QString &name)
{
    m_fieldName = name;
    m_modified = false;
    stateChanged();
    read();
}

void FieldDataLink::connectSource()
{
    if (!m_source)
        return;
    using S = db::DataSource;
    m_connections << connect(m_source, &S::dataChanged, this, [this](db::Field *f) {
        // The control's own write changes the field and comes back as this signal; reading then
        // would replace the text in the middle of commit().
        if (m_writing)
            return;
        // A null field stands for a change not tied to one field, so it is read as well.
        if (!f || f == field())
            read();
    });
    m_connections << connect(m_source, &S::rowChanged, this, [this] { read(); });
    m_connections << connect(m_source, &S::rowsReset, this, [this] { read(); });
    m_connections << connect(m_source, &S::activeChanged, this, [this] {
        stateChanged();
        read();
    });
    m_connections << connect(m_source, &S::dataSetChanged, this, [this] {
        stateChanged();
        read();
    });
    m_connections << connect(m_source, &S::stateChanged, this, [this] {
        stateChanged();
        // Entering edit mode for the control's own key keeps what is being typed.
        if (!m_editing)
            read();
    });
    m_connections << connect(m_source, &S::updateRecord, this, [this] {
        // The row is about to be posted: what was typed goes in first. A refused value was
        // shown to the user, and the post stops with the row still in edit.
        if (m_modified && !commit())
            m_source->refuseUpdate();
    });
    m_connections << connect(m_source, &S::focusControl, this, [this](db::Field *f) {
        if (f && f == field() && m_control && m_control->isEnabled())
            m_control->setFocus(Qt::OtherFocusReason);
    });
    m_connections << connect(m_source, &QObject::destroyed, this, [this] {
        m_connections.clear();
        stateChanged();
        read();
    });
}

db::DataSet *FieldDataLink::dataSet() const { return m_source ? m_source->dataSet() : nullptr; }

// Null unless the source is enabled, its data set active and the name known; the other methods
// take null as "nothing to show or change".
db::Field *FieldDataLink::field() const
{
    db::DataSet *ds = dataSet();
    if (!ds || !ds->isActive() || m_fieldName.isEmpty() || !m_source->isEnabled())
        return nullptr;
    return ds->findField(m_fieldName);
}

bool FieldDataLink::isActive() const { return field() != nullptr; }

// SetKey counts as editing: the fields then take typed values as well, and no further edit() is
// needed.
bool FieldDataLink::isEditing() const
{
    db::DataSet *ds = dataSet();
    return ds && (ds->isEditing() || ds->state() == db::DataSetState::SetKey);
}

void FieldDataLink::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    stateChanged();
}

bool FieldDataLink::showsReadOnly() const
{
    const db::Field *f = field();
    return m_readOnly || (f && f->isReadOnly());
}

bool FieldDataLink::canModify() const
{
    const db::Field *f = field();
    if (!f || m_readOnly || f->fieldKind() != db::FieldKind::Data)
        return false;
    db::DataSet *ds = dataSet();
    // In SetKey the read-only settings of field, data set and source do not apply. The link's own
    // m_readOnly and the field kind were tested above and still do.
    if (ds->state() == db::DataSetState::SetKey)
        return true;
    return !f->isReadOnly() && ds->canModify() && !m_source->isReadOnly();
}

bool FieldDataLink::edit()
{
    if (!field() || m_readOnly)
        return false;
    if (isEditing())
        return field()->fieldKind() == db::FieldKind::Data && (!field()->isReadOnly() || dataSet()->state() == db::DataSetState::SetKey);
    // A data set that cannot change refuses quietly, as a read-only control does.
    if (!canModify())
        return false;
    bool editing = false;
    // Starting edit mode makes the source report a state change, whose handler would read the
    // field and wipe out m_modified. The flag holds that back for the length of the call.
    m_editing = true;
    UiMessages::guard([&] { editing = m_source->edit(); });
    m_editing = false;
    // The field is looked up again because entering edit mode may have changed the data set's
    // state.
    return editing && field() && !field()->isReadOnly();
}

// Writes typed text to the field. True means nothing is left to hold the user back, which includes
// having nothing to write; false means the value was refused and m_modified stays set, so the next
// commit tries again.
bool FieldDataLink::commit()
{
    if (!m_modified || m_writing)
        return true;
    db::Field *f = field();
    // With no field or no writer the text has nowhere to go; it is given up, so that leaving the
    // control is not blocked.
    if (!f || !onWrite) {
        m_modified = false;
        return true;
    }
    m_writing = true;
    const bool ok = UiMessages::guard([&] {
        if (!isEditing() && !m_source->edit())
            db::abortSilently();
        onWrite();
    });
    // Must be cleared before the read() below, which does nothing while the flag is set.
    m_writing = false;
    if (!ok) {
        QPointer<QWidget> control = m_control;
        // Focus is still on its way elsewhere when a commit fails on leaving, so it is taken back
        // once control returns to the event loop. The control may be gone or hidden by then, hence
        // both checks.
        QTimer::singleShot(0, m_control, [control] {
            if (control && control->isVisible())
                control->setFocus(Qt::OtherFocusReason);
        });
        return false;
    }
    m_modified = false;
    read(); // the field's own form of the value (case, length, format)
    return true;
}

void FieldDataLink::reset()
{
    m_modified = false;
    read();
}

QChar FieldDataLink::typedCharacter(const QKeyEvent *event)
{
    const QString t = event->text();
    if (t.size() != 1 || t.at(0).unicode() < 32 || !t.at(0).isPrint())
        return {};
    // Ctrl and Meta mark a shortcut, not text. Alt is let through, as some layouts use it to type
    // characters.
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return {};
    return t.at(0);
}

bool FieldDataLink::changesValue(const QKeyEvent *event)
{
    const int key = event->key();
    // Keys of the number pad carry an extra modifier flag; without removing it, Shift+Insert from
    // there would fail the exact comparison below.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace)
        return true;
    if (key == Qt::Key_Insert && mods == Qt::ShiftModifier)
        return true;
    if (mods == Qt::ControlModifier && (key == Qt::Key_V || key == Qt::Key_X))
        return true;
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Undo)
        || event->matches(QKeySequence::Redo) || event->matches(QKeySequence::DeleteEndOfWord)
        || event->matches(QKeySequence::DeleteStartOfWord) || event->matches(QKeySequence::DeleteEndOfLine))
        return true;
    return !typedCharacter(event).isNull();
}

// Looks at one character, not at the whole number: for an integer field "-" passes even in the
// middle and "." is refused, while a float field also takes an exponent and both separators.
// Malformed numbers are left to the write.
bool FieldDataLink::fieldAccepts(QChar c) const
{
    using db::FieldType;
    const db::Field *f = field();
    if (!f)
        return true;
    const bool digit = c >= u'0' && c <= u'9';
    switch (f->dataType()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::LargeInt:
        return digit || c == u'+' || c == u'-';
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD: {
        const auto &formats = f->dataSet()->formatSettings();
        return digit || c == u'+' || c == u'-' || c == u'e' || c == u'E' || c == formats.decimalSeparator
               || c == formats.thousandSeparator;
    }
    default:
        return true;
    }
}

bool FieldDataLink::canChange() const
{
    const db::Field *f = field();
    if (!f || m_readOnly || f->fieldKind() != db::FieldKind::Data)
        return false;
    // Once the row is in edit, the data set and source are not asked again whether they allow
    // changes; only the field's own setting counts, and SetKey lifts that too.
    if (isEditing())
        return !f->isReadOnly() || dataSet()->state() == db::DataSetState::SetKey;
    return canModify();
}

// True means the key was dealt with here and the control should not process it; false lets it go
// on.
bool FieldDataLink::keyPress(QKeyEvent *event, bool newLines)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // reset() clears m_modified, so it is remembered first. Escape is used up only if it undid
        // typing; otherwise it remains available, for instance to close a dialog.
        const bool typed = m_modified;
        reset();
        if (onSelectAll)
            onSelectAll();
        if (typed)
            event->accept();
        return typed;
    }
    const bool enter = newLines && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
    if (!enter && !changesValue(event))
        return false;
    // A control that cannot change takes no key that would change it, quietly (Enter goes on
    // to the window).
    if (!canChange()) {
        if (enter)
            return false;
        event->accept();
        return true;
    }
    // Characters are tested before edit(), so a refused one beeps without putting the row in edit.
    // Delete, paste and the like give a null character and skip the test.
    const QChar c = typedCharacter(event);
    if (!c.isNull() && (!fieldAccepts(c) || (acceptsCharacter && !acceptsCharacter(c)))) {
        QApplication::beep();
        event->accept();
        return true;
    }
    if (!edit()) {
        event->accept();
        return true;
    }
    return false;
}

void FieldDataLink::controlEdited()
{
    // Text can also change without passing keyPress(), as with a drop or a menu paste. Edit mode
    // is then started here, and if it is refused reset() puts the field's value back.
    if (!isEditing() && !edit()) {
        reset();
        return;
    }
    m_modified = true;
}

bool FieldDataLink::enter()
{
    // Typed text waiting to be written must survive a return of focus, for example after a failed
    // commit, so it is not read over.
    if (m_modified || !field() || !canModify())
        return false;
    read();
    return true;
}

bool FieldDataLink::leave(const QFocusEvent *event)
{
    // A popup such as the context menu takes focus only for a moment, so nothing is committed yet.
    if (event->reason() == Qt::PopupFocusReason)
        return true;
    if (!commit())
        return false;
    if (!m_modified)
        read();
    return true;
}

bool FieldDataLink::refusesListKey(QKeyEvent *event) const
{
    // Tab and Backtab pass even when the field is fixed, so focus can still move on. Other keys
    // are ignored, which lets Qt offer them to the parent widget.
    if (canModify() || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        return false;
    event->ignore();
    return true;
}

void FieldDataLink::read()
{
    if (m_writing)
        return;
    m_modified = false;
    if (onRead)
        onRead();
}

void FieldDataLink::stateChanged()
{
    if (onStateChanged)
        onStateChanged();
}

} // namespace vireo::ui

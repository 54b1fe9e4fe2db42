/*
 * An edit box with an input mask: showField turns the field's text into masked text, writeField
 * turns it back and refuses a half-filled entry, and with an empty mask both hand over to DBEdit.
 */
#include "vireo/ui/DBMaskEdit.h"

#include "vireo/db/DataSetError.h"
#include "vireo/db/Field.h"

using namespace Qt::StringLiterals;

namespace vireo::ui {

DBMaskEdit::DBMaskEdit(QWidget *parent) : DBEdit(parent) {}

void DBMaskEdit::setEditMask(const QString &mask)
{
    m_mask = EditMask(mask);
    setInputMask(m_mask.inputMask());
    showField();
}

QString DBMaskEdit::value() const { return m_mask.isEmpty() ? text() : m_mask.valueFromText(displayText()); }

void DBMaskEdit::showField()
{
    if (m_mask.isEmpty()) {
        DBEdit::showField();
        return;
    }
    const db::Field *f = m_link->field();
    // Showing a value must not look like typing to whoever listens to the text signals.
    const QSignalBlocker block(this);
    setText(m_mask.textFromValue(f ? f->text() : QString()));
}

void DBMaskEdit::writeField()
{
    db::Field *f = m_link->field();
    if (!f)
        return;
    if (m_mask.isEmpty()) {
        DBEdit::writeField();
        return;
    }
    const QString v = value();
    // An entry whose value is empty passes and empties the field's text; a begun but incomplete
    // one throws.
    if (!v.isEmpty() && !m_mask.isComplete(displayText()))
        throw db::DataSetError(u"Valor de entrada inválido. Use a tecla Esc para abandonar as alterações."_s);
    f->setText(v);
}

} // namespace vireo::ui

/*
 * Decides what a key press may do to an edit bound to a database column. TeclaTratada classifies
 * the key with MudaTexto, tests a typed character with CampoAceita and then asks the link to enter
 * edit mode; SegueEdicao covers text changes that arrive without a key.
 */
#include "DBEditKeys.h"

#include "vireo/db/DataSet.h"
#include "vireo/db/Field.h"
#include "vireo/ui/FieldDataLink.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QKeySequence>

namespace qor::dbedit {

QChar CaractereDigitado(const QKeyEvent *event)
{
    const QString t = event->text();
    if (t.size() != 1 || t.at(0).unicode() < 32 || !t.at(0).isPrint())
        return {};
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return {};
    return t.at(0);
}

bool MudaTexto(const QKeyEvent *event)
{
    const int key = event->key();
    // The keypad flag is dropped so that Shift+Insert is recognised from the keypad as well.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace)
        return true;
    if (key == Qt::Key_Insert && mods == Qt::ShiftModifier)
        return true;
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut))
        return true;
    if (mods == Qt::ControlModifier && (key == Qt::Key_V || key == Qt::Key_X))
        return true;
    return !CaractereDigitado(event).isNull();
}

bool CampoAceita(const vireo::db::Field *field, QChar c)
{
    using vireo::db::FieldType;
    if (!field)
        return true;
    const bool digito = c >= u'0' && c <= u'9';
    // Only the single character is judged, not its position, so a sign in the middle of a number
    // passes.
    switch (field->dataType()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::LargeInt:
        return digito || c == u'+' || c == u'-';
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return digito || c == u'+' || c == u'-' || c == u'e' || c == u'E'
            || c == field->dataSet()->formatSettings().decimalSeparator;
    default:
        return true;
    }
}

bool TeclaTratada(QKeyEvent *event, vireo::ui::FieldDataLink *link, QLineEdit *edit)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Noted before the reset, so that Escape is consumed only if there was typed text to undo.
        const bool typed = link->isModified();
        link->reset();
        edit->selectAll();
        if (typed) {
            event->accept();
            return true;
        }
    } else if (MudaTexto(event)) {
        const QChar c = CaractereDigitado(event);
        // Delete, paste and similar keys give a null character and skip the column test. The test
        // precedes edit(), so a refused character does not put the data set in edit mode.
        if (!c.isNull() && !CampoAceita(link->field(), c)) {
            QApplication::beep();
            event->accept();
            return true;
        }
        if (!link->edit()) {
            event->accept();
            return true;
        }
    }
    return false;
}

void SegueEdicao(QLineEdit *edit, vireo::ui::FieldDataLink *link)
{
    // textEdited is not emitted for setText, so showing a column's text does not start an edit.
    // With link as the context object the connection ends when link is destroyed.
    QObject::connect(edit, &QLineEdit::textEdited, link, [link] {
        if (!link->isEditing() && !link->edit()) {
            link->reset();
            return;
        }
        link->setModified();
    });
}

} // namespace qor::dbedit

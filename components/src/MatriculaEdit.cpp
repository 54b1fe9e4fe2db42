/*
 * A line edit for a number typed through a mask that depends on its type. Digitos reduces the
 * shown text to digits, ValidaValor has TCritMatricula check them and keeps its message, and
 * focusOutEvent triggers that check through DoExit, which emits exited whatever the outcome.
 */
#include "qor/MatriculaEdit.h"

#include <QFocusEvent>

using namespace Qt::StringLiterals;

namespace qor {

TMatriculaEdit::TMatriculaEdit(QWidget *parent) : QLineEdit(parent) { setInputMask(InputMask(m_tipo)); }

QString TMatriculaEdit::InputMask(TTipo tipo)
{
    QString mask;
    for (QChar c : TCritMatricula::Mascara(tipo)) {
        // Everything but 9 is escaped to be shown literally: "99-9" becomes "99\-9".
        if (c != u'9')
            mask += u'\\';
        mask += c;
    }
    // The character after the semicolon makes unfilled positions blank.
    return mask + u"; "_s;
}

void TMatriculaEdit::setTpMatricula(TTipo tipo)
{
    m_tipo = tipo;
    setInputMask(InputMask(tipo));
}

QString TMatriculaEdit::Digitos() const
{
    // displayText keeps unfilled positions as blanks; only the digits are the number.
    QString out;
    for (QChar c : displayText())
        if (c >= u'0' && c <= u'9')
            out += c;
    return out;
}

QString TMatriculaEdit::Value() const
{
    // Empty until the mask is completely filled, whereas Digitos also returns a partial number.
    return hasAcceptableInput() ? Digitos() : QString();
}

void TMatriculaEdit::setValue(const QString &digitos)
{
    QString only;
    for (QChar c : digitos)
        if (c >= u'0' && c <= u'9')
            only += c;
    setText(only);
}

bool TMatriculaEdit::ValidaValor()
{
    m_mensagem.clear();
    const QString d = Digitos();
    // An edit left empty counts as valid.
    if (d.isEmpty())
        return true;
    TCritMatricula crit;
    if (crit.Crit(m_tipo, d))
        return true;
    m_mensagem = crit.Mensagem();
    return false;
}

void TMatriculaEdit::DoExit()
{
    ValidaValor();
    emit exited();
}

void TMatriculaEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Another window or a context menu taking the focus is not leaving the edit.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    DoExit();
}

} // namespace qor

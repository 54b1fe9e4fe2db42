/*
 * Lets through only the characters the CEP rule accepts, and calls onEnter and onExit after the
 * base class has handled the focus change, ignoring changes caused by popups.
 */
#include "TCepEdit.h"

#include "vireo/registration/RegrasCadastro.h"

#include <QFocusEvent>

TCepEdit::TCepEdit(QWidget *parent) : KvxdxDBEdit(parent)
{
    setCharacterFilter(vireo::registration::RegrasCadastro::AceitaTeclaCep);
}

void TCepEdit::focusInEvent(QFocusEvent *event)
{
    KvxdxDBEdit::focusInEvent(event);
    if (onEnter && event->reason() != Qt::PopupFocusReason)
        onEnter(this);
}

void TCepEdit::focusOutEvent(QFocusEvent *event)
{
    KvxdxDBEdit::focusOutEvent(event);
    if (onExit && event->reason() != Qt::PopupFocusReason)
        onExit(this);
}

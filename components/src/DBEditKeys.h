#pragma once

#include <QChar>

class QKeyEvent;
class QLineEdit;

namespace vireo::ui {
class FieldDataLink;
}

namespace vireo::db {
class Field;
}

// Key rules shared by the data-aware registration-number and competência edits.
namespace qor::dbedit {

// Keys that change the text and so need the data set in edit mode first: Delete,
// Shift+Insert, Backspace, Ctrl+V, Ctrl+X and every printable character.
bool MudaTexto(const QKeyEvent *event);

// The printable character a key types, or a null QChar.
QChar CaractereDigitado(const QKeyEvent *event);

// Whether the column can hold the character at all: any character for text and dates, digits and
// what a number is written with for numeric columns.
bool CampoAceita(const vireo::db::Field *field, QChar c);

// The data-aware part of a key press in an edit bound through link: Esc brings the column
// back (taking the key when something had been typed); a key that changes the text is
// refused with a beep when the column cannot hold it, or when the data set will not enter
// edit mode. True when the key was taken here and the edit must not see it.
bool TeclaTratada(QKeyEvent *event, vireo::ui::FieldDataLink *link, QLineEdit *edit);

// Follows changes that come from no key (the context menu's paste or delete): the data set
// goes into edit first, or the text is put back when it will not.
void SegueEdicao(QLineEdit *edit, vireo::ui::FieldDataLink *link);

} // namespace qor::dbedit

#pragma once

#include <QChar>

class QKeyEvent;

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

} // namespace qor::dbedit

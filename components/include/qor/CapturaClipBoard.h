#pragma once

#include <QString>

class QWidget;

namespace qor {

// True for a text that may be pasted into a numeric edit: not empty, and digits, "," and
// "-" only.
bool TextoNumericoColavel(const QString &texto);

// Pastes the clipboard text over the whole text of edit when it is numeric text, then
// empties the clipboard (also when the text was refused). A clipboard without text is left
// alone. Line edits (plain or masked) and spin boxes take the paste, as does any widget
// that implements PasteTarget; read-only edits and other widgets receive nothing.
void CapturaClipBoard(QWidget *edit);

} // namespace qor

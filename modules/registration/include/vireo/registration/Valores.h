#pragma once

#include "vireo/db/FormatSettings.h"
#include "vireo/db/Value.h"

#include <QChar>
#include <QString>

// Areas are typed and shown with two decimals and the workstation's decimal separator.
namespace vireo::registration::Valores {

// Two decimals, cut and not rounded ("12,567" gives "12,56"); "12," gives "12,00"; a text
// without the separator gets it and "00"; an empty text stays empty.
QString FormataValor(const QString &texto, QChar separador);
// The text as a number with the settings; 0 when it is not one.
double TextToValue(const QString &texto, const db::FormatSettings &formatos);
// The display text of an area field: null is "0,00"; a value is rounded to two decimals.
QString FormataCampoFloat(const db::Value &valor, QChar separador);
// Whether a key typed into an area editor is kept: a second decimal separator is dropped.
bool AceitaTeclaArea(const QString &textoAtual, QChar tecla, QChar separador);

// What a click on an area editor does with the clipboard's text.
enum class AreaDoClipboard { Cola, Ignora, Descarta };
AreaDoClipboard AvaliaClipboardArea(const QString &clipboard, const db::FormatSettings &formatos);

} // namespace vireo::registration::Valores

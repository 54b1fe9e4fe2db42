#pragma once

#include <QString>

// String helpers in the manner of the xBase language, used to build fixed-width fields and
// to read numbers leniently. "Blank" means the space character only: tabs are not blanks.
namespace qor {

// The text as a decimal 32-bit integer (leading blanks and a sign allowed); 0 for anything
// else, including an empty text, a fraction, a trailing character or an overflow.
qint32 Val(const QString &text);
int Len(const QString &text);
// True when the text is empty or blanks only.
bool Empty(const QString &text);
QString RTrim(const QString &text);
QString LTrim(const QString &text);
QString AllTrim(const QString &text);
// count blanks / the text count times; empty for a count of 0 or less.
QString Space(int count);
QString Replicate(const QString &text, int count);
// Exactly width characters: PadR keeps the first ones and pads at the end, PadL keeps the
// last ones and pads in front. A null pad character means a blank.
QString PadR(const QString &text, int width, QChar pad = u' ');
QString PadL(const QString &text, int width, QChar pad = u' ');
// The value in decimal, zero-filled on the left to width; only the last width characters
// are kept, so a minus sign stays in front of its digits with the zeros before it ("00-5").
QString Strzero(qint64 value, int width);

} // namespace qor

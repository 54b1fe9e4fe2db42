#pragma once

#include <QChar>
#include <QString>

// Character and number helpers of the VireoLib unit. A digit is "0" to "9" only: no sign,
// separator or other script's digit counts.
namespace vireo::domain::VireoLib {

bool IsNumber(QChar c);
// How many digits the text holds.
int LenSoNumeros(const QString &texto);
// The digits of the text, in their order.
QString SoNumeros(const QString &texto);

// The value rounded half away from zero to min(decimais, 4) decimals, decided on the value's
// decimal text with eight decimals (so 2.345, whose binary value lies just below, still goes
// up to 2.35). Works in extended precision and never looks at a locale.
long double Rounded(unsigned decimais, long double valor);

} // namespace vireo::domain::VireoLib

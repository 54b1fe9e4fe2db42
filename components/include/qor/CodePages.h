#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Converters between text and the register's single-byte code pages: Windows-1252 (the
// files and database of the register) and DOS code page 850.
namespace qor {

// Every byte decodes. The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) decode to the control characters of the same number, as Windows does.
QString fromWindows1252(QByteArrayView bytes);
QString fromCodePage850(QByteArrayView bytes);

// A character that the code page cannot hold becomes "?" and clears *ok (when given).
QByteArray toWindows1252(QStringView text, bool *ok = nullptr);
QByteArray toCodePage850(QStringView text, bool *ok = nullptr);

// True when every character of text has a byte in the code page.
bool fitsWindows1252(QStringView text);
bool fitsCodePage850(QStringView text);

} // namespace qor

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The single-byte code page of the register's files (settings files, data packets).
namespace vireo {

// Every byte decodes; the five bytes the code page leaves undefined become the control
// characters of the same number, so they survive a round trip.
void appendFromWindows1252(QString &out, QByteArrayView bytes);
QString fromWindows1252(QByteArrayView bytes);
// The byte of a character, or -1 when the code page has none.
int windows1252Byte(char16_t u);
// Nothing when a character has no byte in the code page.
std::optional<QByteArray> toWindows1252(QStringView text);

} // namespace vireo

#pragma once

#include <QByteArrayView>
#include <QString>

// The register's single-byte code page, for the data packets.
namespace vireo::db::detail {

// Every byte decodes; the five undefined ones become the control characters of that number.
void appendFromWindows1252(QString &out, QByteArrayView bytes);
// The byte of a character, or -1 when the code page has none.
int windows1252Byte(char16_t u);

} // namespace vireo::db::detail

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The single-byte code page of the original settings files.
namespace vireo::os::detail {

// Every byte decodes; the five bytes the code page leaves undefined become the control
// characters of the same number, so they survive a round trip.
QString fromWindows1252(QByteArrayView bytes);
// Nothing when a character has no byte in the code page.
std::optional<QByteArray> toWindows1252(QStringView text);

} // namespace vireo::os::detail

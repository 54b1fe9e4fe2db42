#pragma once

#include <QColor>
#include <QImage>
#include <QRegion>

namespace vireo::host {

// The outline of a shaped window from its mask picture: a pixel is transparent when each of
// its red, green and blue values lies between the key colour's and that plus the
// tolerance's; every row's runs of other pixels become rectangles one pixel high, united
// into one region.
QRegion outlineRegion(const QImage &mask, const QColor &keyColor = Qt::white, const QColor &tolerance = Qt::black);

} // namespace vireo::host

#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>

class QPainter;

namespace vireo::host {

// The product picture (the city hall among the town's buildings, the program's name), drawn
// as shapes and text rather than scaled from a raster, so that it is sharp at any size and
// pixel density.
class ProductPicture
{
public:
    // The size the picture was designed at; other sizes scale its scene evenly and stretch
    // only the sky and the ground.
    static constexpr QSize DesignSize{360, 220};

    static void paint(QPainter &painter, const QRectF &area);
    // The picture for a size in device-independent pixels at a device pixel ratio.
    static QImage render(const QSize &size, qreal devicePixelRatio = 1.0);
};

} // namespace vireo::host

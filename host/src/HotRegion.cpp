/*
 * Turns a mask picture into the region of its visible pixels, for shaping a window. Each row is
 * cut into runs of non-transparent pixels, each run becomes a rectangle one pixel high, and the
 * rectangles are united into the result.
 */
#include "vireo/host/HotRegion.h"

#include <QRect>

#include <vector>

namespace vireo::host {

namespace {

// The tolerance reaches upward only: key 250 with tolerance 5 matches 250 to 255, but not 249.
bool within(int value, int key, int tolerance) { return value >= key && value <= key + tolerance; }

} // namespace

QRegion outlineRegion(const QImage &mask, const QColor &keyColor, const QColor &tolerance)
{
    // The scan lines are read as QRgb below, which needs 32 bits per pixel.
    const QImage image = mask.convertToFormat(QImage::Format_RGB32);
    const auto transparent = [&](QRgb p) {
        return within(qRed(p), keyColor.red(), tolerance.red()) && within(qGreen(p), keyColor.green(), tolerance.green())
               && within(qBlue(p), keyColor.blue(), tolerance.blue());
    };
    // Rectangles are united in blocks: one region per block keeps the union cheap.
    constexpr std::size_t blockSize = 2000;
    std::vector<QRect> rects;
    rects.reserve(100);
    QRegion region;
    const auto flush = [&] {
        if (rects.empty())
            return;
        QRegion part;
        part.setRects(rects.data(), int(rects.size()));
        region = region.united(part);
        rects.clear();
    };
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            while (x < image.width() && transparent(line[x]))
                ++x;
            // In a row with two transparent, three visible and one transparent pixel, start is 2
            // and the rectangle is 3 wide.
            const int start = x;
            while (x < image.width() && !transparent(line[x]))
                ++x;
            if (x > start) {
                if (rects.size() == rects.capacity())
                    rects.reserve(rects.size() + 100);
                rects.emplace_back(start, y, x - start, 1);
                if (rects.size() >= blockSize)
                    flush();
            }
        }
    }
    // The last block is usually not full and would be lost without this call.
    flush();
    return region;
}

} // namespace vireo::host

/*
 * Paints the product's picture entirely from shapes and text, so no image file is needed. The sky
 * and ground are filled in the caller's coordinates and cover the whole area. The painter is then
 * moved and scaled once, and everything after that is placed in design pixels. One routine draws
 * on any painter, and the other wraps it to produce an image for a given screen density.
 */
#include "vireo/host/ProductPicture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vireo::host {

namespace {

const QColor kSkyTop(24, 50, 140);
const QColor kSkyBottom(142, 172, 222);
const QColor kGround(60, 120, 60);
const QColor kTown(95, 110, 150);
const QColor kRoof(160, 60, 40);
const QColor kWall(245, 238, 225);
const QColor kColumn(120, 40, 30);
constexpr qreal kGroundHeight = 30; // in design pixels

} // namespace

void ProductPicture::paint(QPainter &painter, const QRectF &area)
{
    // An empty area would give a zero or negative scale, so nothing is drawn.
    if (area.isEmpty())
        return;
    // Paired with the restore at the end: the caller gets back its own pen, font, hints and
    // transform.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);

    // The smaller ratio keeps the design whole in both directions; the spare width or height shows
    // only sky and ground.
    const qreal scale = std::min(area.width() / DesignSize.width(), area.height() / DesignSize.height());
    const qreal groundTop = area.bottom() - kGroundHeight * scale;

    QLinearGradient sky(area.topLeft(), QPointF(area.left(), groundTop));
    sky.setColorAt(0, kSkyTop);
    sky.setColorAt(1, kSkyBottom);
    painter.fillRect(QRectF(area.topLeft(), QPointF(area.right(), groundTop)), sky);
    painter.fillRect(QRectF(QPointF(area.left(), groundTop), area.bottomRight()), kGround);

    // The scene in design pixels, centred across and standing on the ground.
    painter.translate(area.center().x() - DesignSize.width() * scale / 2,
                      area.bottom() - DesignSize.height() * scale);
    painter.scale(scale, scale);

    painter.setBrush(kTown);
    // Top plus height is 190 for each block, so the row shares one base line.
    for (const QRectF &block : {QRectF(20, 150, 24, 40), QRectF(50, 130, 24, 60), QRectF(80, 110, 24, 80),
                                QRectF(110, 150, 24, 40), QRectF(140, 130, 24, 60)})
        painter.drawRect(block);

    QPainterPath roof;
    roof.moveTo(190, 112);
    roof.lineTo(265, 70);
    roof.lineTo(340, 112);
    roof.closeSubpath();
    painter.fillPath(roof, kRoof);
    painter.fillRect(QRectF(202, 116, 126, 62), kWall);
    for (int i = 0; i < 5; ++i)
        painter.fillRect(QRectF(212 + 25 * i, 122, 8, 50), kColumn);
    painter.fillRect(QRectF(190, 178, 150, 14), kRoof);

    QFont title(u"DejaVu Sans"_s);
    title.setBold(true);
    title.setPixelSize(30);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(30, 47), u"VireoPref"_s);
    QFont subtitle(u"DejaVu Sans"_s);
    subtitle.setPixelSize(11);
    painter.setFont(subtitle);
    painter.setPen(QColor(230, 236, 250));
    painter.drawText(QPointF(31, 69), u"Cadastro Municipal de Obras"_s);
    painter.restore();
}

QImage ProductPicture::render(const QSize &size, qreal devicePixelRatio)
{
    // The image holds physical pixels while painting uses logical ones: 200x100 at ratio 2 makes a
    // 400x200 image, still painted as 200x100. The ratio has to be set before the painter is
    // opened.
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    // A new QImage has undefined contents.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

} // namespace vireo::host

#include "vireo/host/TStretchedPicture.h"

#include <QPainter>

namespace vireo::host {

TStretchedPicture::TStretchedPicture(const QImage &picture, QWidget *parent) : QWidget(parent), m_picture(picture) {}

void TStretchedPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), m_picture);
}

} // namespace vireo::host

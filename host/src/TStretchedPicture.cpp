/*
 * Paints the product picture over the widget's whole area on each paint event, following its
 * current size.
 */
#include "vireo/host/TStretchedPicture.h"

#include "vireo/host/ProductPicture.h"

#include <QPainter>

namespace vireo::host {

TStretchedPicture::TStretchedPicture(QWidget *parent) : QWidget(parent) {}

void TStretchedPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    ProductPicture::paint(p, rect());
}

} // namespace vireo::host

/*
 * Serves icons by index; an index outside the list yields an empty QIcon.
 */
#include "vireo/host/TImageList.h"

namespace vireo::host {

TImageList::TImageList(const QList<QIcon> &images, QObject *parent) : QObject(parent), m_images(images) {}

QIcon TImageList::icon(int index) const { return m_images.value(index); }

} // namespace vireo::host

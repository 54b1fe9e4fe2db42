#pragma once

#include <QIcon>
#include <QList>
#include <QObject>

namespace vireo::host {

// The main window's image list, which module windows find by its name ("imlMain") for
// their own toolbars: icon(i) through the meta-object (Q_INVOKABLE), or images().
class TImageList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Count READ count)

public:
    TImageList(const QList<QIcon> &images, QObject *parent = nullptr);

    int count() const { return int(m_images.size()); }
    Q_INVOKABLE QIcon icon(int index) const;
    const QList<QIcon> &images() const { return m_images; }

private:
    QList<QIcon> m_images;
};

} // namespace vireo::host

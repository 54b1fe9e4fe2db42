#pragma once

#include <QImage>
#include <QWidget>

namespace vireo::host {

// A picture stretched over the whole widget.
class TStretchedPicture : public QWidget
{
    Q_OBJECT

public:
    explicit TStretchedPicture(const QImage &picture, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

} // namespace vireo::host

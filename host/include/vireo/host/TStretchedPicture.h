#pragma once

#include <QWidget>

namespace vireo::host {

// The product picture over the whole widget, drawn for the widget's size and pixel density
// each time it paints.
class TStretchedPicture : public QWidget
{
    Q_OBJECT

public:
    explicit TStretchedPicture(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vireo::host

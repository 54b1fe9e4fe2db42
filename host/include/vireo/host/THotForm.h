#pragma once

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>

namespace vireo::host {

// A hot area of a shaped picture, with its own hint and pointer.
struct TSpot
{
    QRect Area;
    QString Hint;
    Qt::CursorShape Cursor = Qt::PointingHandCursor;
};
using THotSpots = QList<TSpot>;

// Shapes its parent window like a picture: the parent takes the size of MaskForm, loses its
// border and keeps only the mask's pixels that are not of the key colour (within the
// tolerance). The picture fills the window; over a hot area the area is drawn from
// MaskPicture. With HotAreasOnly a click outside every hot area is left to the window.
class THotForm : public QWidget
{
    Q_OBJECT

public:
    explicit THotForm(QWidget *parentWindow);

    QImage Picture;
    QImage MaskForm;
    QImage MaskPicture;
    QColor KeyColor = Qt::white;
    QColor Tolerance = Qt::black;
    THotSpots HotSpots;
    Qt::CursorShape HotCursor = Qt::PointingHandCursor;
    bool HotAreasOnly = true;

    // Sizes and shapes the parent window from the properties.
    void apply();
    const QRegion &outline() const { return m_outline; }
    // The hot area under the point, -1 when none.
    int spotAt(const QPoint &pos) const;
    int hotSpot() const { return m_hot; }

signals:
    void spotClicked(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHot(int index);
    QRegion m_outline;
    int m_hot = -1;
};

} // namespace vireo::host

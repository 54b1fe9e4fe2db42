#pragma once

#include <QFrame>
#include <QPoint>

class QLabel;
class QHBoxLayout;

namespace vireo::host {

// The caption bar of the program's borderless windows: their title in white on navy, room
// for buttons on its right, and dragging it with the left button moves the window. It takes the focus
// when asked, so a pending edit is written when a window moves the focus there.
class TTitleBar : public QFrame
{
    Q_OBJECT

public:
    explicit TTitleBar(const QString &title, QWidget *parent = nullptr);

    QString title() const;
    QLabel *titleLabel() const { return m_title; }
    void addButton(QWidget *button);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_title;
    QHBoxLayout *m_layout;
    QPoint m_grab;
    bool m_dragging = false;
};

// Puts a window in the middle of the screen it is on.
void centreOnScreen(QWidget *window);

} // namespace vireo::host

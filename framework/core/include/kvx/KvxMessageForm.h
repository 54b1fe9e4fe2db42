#pragma once

#include "kvx/MessageLayout.h"
#include "kvx/Messages.h"

#include <QDialog>
#include <QPixmap>
#include <QPoint>

#include <array>

class QLabel;
class QPushButton;

namespace kvx {

// The window of the message functions: no border, a title panel with the application title
// that drags the window, a rounded title shape with the title label, an icon in a circle, the
// word-wrapped message (the window grows by its height) and three buttons at the bottom right.
class KvxMessageForm : public QDialog
{
    Q_OBJECT

public:
    KvxMessageForm(MessageKind kind, const QString &text, QWidget *parent = nullptr);

    MessageKind kind() const { return m_kind; }
    const MessageLayout &layout() const { return m_layout; }
    QLabel *titleBar() const { return m_titleBar; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *messageLabel() const { return m_messageLabel; }
    // Buttons 1 to 3, left to right.
    QPushButton *button(int number) const { return m_buttons.at(number - 1); }
    QRect titleShapeRect() const { return m_shapeRect; }
    QRect iconCircleRect() const { return m_circleRect; }

    // Height of the window with an empty message label.
    static int baseHeight();
    static int formWidth();
    // The window's image list: 0 error, 1 warning, 2 question, 3 information.
    static QPixmap imageListIcon(int index);

    // Centres the window on the given one (the main window).
    void centreOn(const QWidget *window);

public slots:
    // Esc and closing the window press the cancel button.
    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MessageKind m_kind;
    MessageLayout m_layout;
    QLabel *m_titleBar = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_messageLabel = nullptr;
    std::array<QPushButton *, 3> m_buttons{};
    QRect m_shapeRect;
    QRect m_circleRect;
    QPoint m_dragOffset;
    bool m_dragging = false;
};

} // namespace kvx

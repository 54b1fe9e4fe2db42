#pragma once

#include "kvx/Messages.h"

#include <QColor>
#include <QString>

#include <array>

namespace kvx {

struct MessageButton
{
    bool visible = false;
    QString caption;
    int result = mrNone;
};

// What a message function shows: title, colours, icon (an index into the message window's
// image list: 0 error, 1 warning, 2 question, 3 information) and buttons 1 to 3.
struct MessageLayout
{
    QString title;
    QColor titleColor;
    QColor shapeColor;
    int icon = 0;
    std::array<MessageButton, 3> buttons;
    int defaultButton = 3; // 1-based; also the focused button
    int cancelButton = 3;  // 1-based; pressed by Esc

    int defaultResult() const { return buttons[defaultButton - 1].result; }
    int cancelResult() const { return buttons[cancelButton - 1].result; }
    // True when one of the visible buttons gives this result.
    bool offers(int result) const;
};

MessageLayout messageLayout(MessageKind kind);

} // namespace kvx

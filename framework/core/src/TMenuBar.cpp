#include "kvx/TMenuBar.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

namespace kvx {

TMenuBar::TMenuBar(QWidget *parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setStyleSheet(u"QToolBar { border: 0px; }"_s);
}

void TMenuBar::SetMenu(QMenuBar *menu)
{
    // The buttons of the previous menu go, also when that menu was destroyed meanwhile.
    if (m_menuSet)
        clear();
    m_menu = menu;
    m_menuSet = menu != nullptr;
    if (!menu)
        return;
    for (QAction *item : menu->actions()) {
        if (item->isSeparator())
            continue;
        auto *button = new QToolButton(this);
        button->setAutoRaise(true);
        // A button added as a widget does not follow the bar's style by itself: without this an
        // item with a picture would show the picture instead of its caption.
        button->setToolButtonStyle(toolButtonStyle());
        connect(this, &QToolBar::toolButtonStyleChanged, button, &QToolButton::setToolButtonStyle);
        button->setDefaultAction(item);
        if (item->menu())
            button->setPopupMode(QToolButton::InstantPopup);
        addWidget(button);
    }
}

} // namespace kvx

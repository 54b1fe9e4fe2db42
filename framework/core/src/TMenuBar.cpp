#include "kvx/TMenuBar.h"

#include <QToolButton>

namespace kvx {

TMenuBar::TMenuBar(QWidget *parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setStyleSheet(QStringLiteral("QToolBar { border: 0px; }"));
}

void TMenuBar::SetMenu(QMenuBar *menu)
{
    if (m_menu)
        clear();
    m_menu = menu;
    if (!menu)
        return;
    for (QAction *item : menu->actions()) {
        if (item->isSeparator())
            continue;
        auto *button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setDefaultAction(item);
        if (item->menu())
            button->setPopupMode(QToolButton::InstantPopup);
        addWidget(button);
    }
}

} // namespace kvx

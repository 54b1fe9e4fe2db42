#include "kvx/KvxActionButton.h"

#include <QAction>

namespace kvx {

KvxActionButton::KvxActionButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(16, 16));
    // The action decides; the button only passes the click on.
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_action)
            m_action->trigger();
    });
}

void KvxActionButton::setAction(QAction *action)
{
    disconnect(m_changed);
    m_action = action;
    if (action)
        m_changed = connect(action, &QAction::changed, this, &KvxActionButton::follow);
    follow();
}

void KvxActionButton::setOwnHint(const QString &hint)
{
    m_ownHint = hint;
    follow();
}

void KvxActionButton::follow()
{
    if (!m_action) {
        setToolTip(m_ownHint);
        applyVisible();
        return;
    }
    setIcon(m_action->icon());
    // An action without a picture shows its caption.
    setText(m_action->icon().isNull() ? m_action->text() : QString());
    setToolButtonStyle(m_action->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    setToolTip(m_ownHint.isEmpty() ? m_action->toolTip() : m_ownHint);
    setEnabled(m_action->isEnabled());
    // A toggle action shows as a button that stays down.
    setCheckable(m_action->isCheckable());
    setChecked(m_action->isChecked());
    applyVisible();
}

void KvxActionButton::setVisible(bool visible)
{
    m_wanted = visible;
    applyVisible();
}

void KvxActionButton::applyVisible() { QToolButton::setVisible(m_wanted && (!m_action || m_action->isVisible())); }

} // namespace kvx

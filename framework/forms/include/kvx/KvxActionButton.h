#pragma once

#include <QPointer>
#include <QToolButton>

class QAction;

namespace kvx {

// A flat toolbar button that runs an action and follows its picture, hint, enabled and visible
// state; the button may carry a hint of its own. Without an action it is a placeholder that a
// descendant form fills.
class KvxActionButton : public QToolButton
{
    Q_OBJECT

public:
    explicit KvxActionButton(QWidget *parent = nullptr);

    QAction *action() const { return m_action; }
    void setAction(QAction *action);

    // A hint shown instead of the action's (empty: the action's).
    const QString &ownHint() const { return m_ownHint; }
    void setOwnHint(const QString &hint);

    // Shown only while both the form wants it and its action is visible.
    void setVisible(bool visible) override;

private:
    void follow();
    void applyVisible();

    QPointer<QAction> m_action;
    QMetaObject::Connection m_changed;
    QString m_ownHint;
    bool m_wanted = true;
};

} // namespace kvx

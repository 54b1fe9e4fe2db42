#pragma once

#include <QIcon>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QFrame;
class QObject;
class QWidget;

namespace vireo::ui {
class ActionList;
}

namespace kvx {

class KvxActionButton;

// The builders of actions and toolbars that every view of the framework shares, whatever
// form it derives from: named actions in a list, and flat toolbars of action buttons laid
// left to right.
class KvxViewBuilder
{
public:
    // A new action list with the pictures, named actlMain.
    static vireo::ui::ActionList *newActionList(QObject *owner, const QList<QIcon> &images = {});
    static QAction *newAction(vireo::ui::ActionList *list, const QString &name, const QString &caption,
                              const QString &hint, int image = -1);
    // What the action does when triggered, its errors shown to the user.
    static void onTriggered(QAction *action, std::function<void()> handler);

    // An empty flat toolbar; its buttons are laid left to right. A bar that takes the focus
    // when clicked makes the control being edited write what was typed.
    static QFrame *newToolbar(QWidget *parent, const QString &name, Qt::FocusPolicy focus = Qt::NoFocus);
    // Appends a button running the action (a placeholder without one), hidden or with a hint
    // of its own if asked.
    static KvxActionButton *addButton(QWidget *toolbar, const QString &name, QAction *action, bool visible = true,
                                      const QString &hint = QString());
    static QFrame *addSeparator(QWidget *toolbar, const QString &name, bool visible = true);
    // Appends a control (or a button taken from elsewhere) to a toolbar.
    static void addToToolbar(QWidget *toolbar, QWidget *item);
    // Object names of a toolbar's buttons and separators, left to right ("-" stands for a
    // separator), hidden ones included.
    static QStringList toolbarItems(const QWidget *toolbar);
};

} // namespace kvx

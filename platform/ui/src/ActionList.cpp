/*
 * Makes QActions from specs, keeps them in a list, and runs an update callback whenever the event
 * loop is about to wait for events. Category and image number are stored on each action as dynamic
 * properties, so lookups and later image changes read them back from there. Images may be set
 * before or after the actions, since add() and setImages() both go through applyImage().
 */
#include "vireo/ui/ActionList.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QWidget>

namespace vireo::ui {

static const char *kImageIndex = "vireoImageIndex";
static const char *kCategory = "vireoCategory";

ActionList::ActionList(QObject *parent) : QObject(parent)
{
    // A thread without an event dispatcher gives null here, and update() then runs only when
    // called directly.
    if (auto *dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread()))
        m_idle = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &ActionList::update);
}

ActionList::~ActionList() { disconnect(m_idle); }

QAction *ActionList::add(const Spec &spec, QWidget *shortcutContext)
{
    // With a shortcutContext, that widget owns the action and may delete it before this list goes,
    // so loops over m_actions test each entry.
    auto *a = new QAction(spec.caption, shortcutContext ? static_cast<QObject *>(shortcutContext) : this);
    a->setObjectName(spec.name);
    a->setToolTip(spec.hint);
    a->setStatusTip(spec.hint);
    if (!spec.shortcut.isEmpty())
        a->setShortcut(spec.shortcut);
    a->setProperty(kCategory, spec.category);
    a->setProperty(kImageIndex, spec.imageIndex);
    // A shortcut works only once its action has been added to a widget.
    if (shortcutContext)
        shortcutContext->addAction(a);
    applyImage(a);
    m_actions.append(a);
    return a;
}

QList<QAction *> ActionList::actions() const
{
    QList<QAction *> r;
    for (const auto &a : m_actions)
        if (a)
            r.append(a);
    return r;
}

QAction *ActionList::action(const QString &name) const
{
    for (const auto &a : m_actions)
        if (a && a->objectName() == name)
            return a;
    return nullptr;
}

QList<QAction *> ActionList::inCategory(const QString &category) const
{
    QList<QAction *> r;
    for (const auto &a : m_actions)
        if (a && a->property(kCategory).toString() == category)
            r.append(a);
    return r;
}

void ActionList::setImages(const QList<QIcon> &images)
{
    m_images = images;
    for (const auto &a : m_actions)
        if (a)
            applyImage(a);
}

void ActionList::applyImage(QAction *a) const
{
    const int i = imageIndexOf(a);
    // An index outside the list leaves the icon as it was.
    if (i >= 0 && i < m_images.size())
        a->setIcon(m_images[i]);
}

int ActionList::imageIndexOf(const QAction *action)
{
    const QVariant v = action->property(kImageIndex);
    return v.isValid() ? v.toInt() : -1;
}

void ActionList::update()
{
    // A handler that opens a dialog would re-enter through the dialog's own event loop.
    if (!m_onUpdate || m_updating)
        return;
    m_updating = true;
    m_onUpdate();
    m_updating = false;
}

} // namespace vireo::ui

/*
 * Builds the parts of a view's toolbars and connects actions to their handlers, which run through
 * a guard. Buttons and separators both enter a toolbar through addToToolbar, which depends on the
 * layout newToolbar sets up: a horizontal box whose last entry is a stretch. Separators carry a
 * dynamic property, and toolbarItems reads it back when it lists a toolbar.
 */
#include "kvx/KvxViewBuilder.h"

#include "kvx/KvxActionButton.h"
#include "kvx/KvxGuard.h"

#include "vireo/ui/ActionList.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace kvx {

namespace {

// Marks a toolbar's separators, so that toolbarItems tells them from buttons.
const char *const kSeparator = "kvxSeparator";

} // namespace

vireo::ui::ActionList *KvxViewBuilder::newActionList(QObject *owner, const QList<QIcon> &images)
{
    auto *list = new vireo::ui::ActionList(owner);
    list->setObjectName(u"actlMain"_s);
    list->setImages(images);
    return list;
}

QAction *KvxViewBuilder::newAction(vireo::ui::ActionList *list, const QString &name, const QString &caption,
                                   const QString &hint, int image)
{
    vireo::ui::ActionList::Spec spec;
    spec.name = name;
    spec.caption = caption;
    spec.hint = hint;
    spec.imageIndex = image;
    return list->add(spec);
}

void KvxViewBuilder::onTriggered(QAction *action, std::function<void()> handler)
{
    // The action is also the context object, so the connection ends with it. The lambda owns the
    // handler for as long as the connection lasts.
    QObject::connect(action, &QAction::triggered, action, [handler = std::move(handler)] { RunGuarded(handler); });
}

QFrame *KvxViewBuilder::newToolbar(QWidget *parent, const QString &name, Qt::FocusPolicy focus)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(name);
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    bar->setFocusPolicy(focus);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    // The stretch takes the spare width, which keeps the items together at the leading edge. It
    // must stay the last entry, because addToToolbar inserts just before it.
    layout->addStretch(1);
    return bar;
}

void KvxViewBuilder::addToToolbar(QWidget *toolbar, QWidget *item)
{
    // The cast is unchecked, so the toolbar must have a QHBoxLayout that already holds the
    // stretch. With three items and the stretch, count() is 4 and the new item goes in at index 3.
    auto *layout = static_cast<QHBoxLayout *>(toolbar->layout());
    layout->insertWidget(layout->count() - 1, item); // before the closing stretch
}

KvxActionButton *KvxViewBuilder::addButton(QWidget *toolbar, const QString &name, QAction *action, bool visible,
                                           const QString &hint)
{
    auto *button = new KvxActionButton(toolbar);
    button->setObjectName(name);
    button->setOwnHint(hint);
    button->setAction(action);
    button->setVisible(visible);
    addToToolbar(toolbar, button);
    return button;
}

QFrame *KvxViewBuilder::addSeparator(QWidget *toolbar, const QString &name, bool visible)
{
    auto *line = new QFrame(toolbar);
    line->setObjectName(name);
    line->setProperty(kSeparator, true);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setContentsMargins(4, 0, 4, 0);
    line->setVisible(visible);
    addToToolbar(toolbar, line);
    return line;
}

QStringList KvxViewBuilder::toolbarItems(const QWidget *toolbar)
{
    QStringList out;
    const QLayout *layout = toolbar->layout();
    // The stretch has no widget and is skipped. Hidden items are listed as well, since visibility
    // is not looked at.
    for (int i = 0; i < layout->count(); ++i)
        if (const QWidget *w = layout->itemAt(i)->widget())
            out << (w->property(kSeparator).toBool() ? u"-"_s : w->objectName());
    return out;
}

} // namespace kvx

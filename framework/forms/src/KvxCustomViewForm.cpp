#include "kvx/KvxCustomViewForm.h"

#include "kvx/KvxActionButton.h"
#include "kvx/KvxDBNavigator.h"
#include "kvx/KvxGuard.h"

#include "vireo/db/DataSet.h"
#include "vireo/ui/ActionList.h"
#include "vireo/ui/PageControl.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kvx {

namespace {

constexpr int kTitleHeight = 25;

// Marks a toolbar's separators, so that toolbarItems tells them from buttons.
const char *const kSeparator = "kvxSeparator";

} // namespace

KvxCustomViewForm::KvxCustomViewForm(QWidget *owner) : KvxViewForm(owner) { build(); }

KvxCustomViewForm::KvxCustomViewForm(QWidget *owner, QWidget *parent) : KvxViewForm(owner, parent) { build(); }

void KvxCustomViewForm::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PageControl = new vireo::ui::PageControl(this);
    PageControl->setObjectName(u"PageControl"_s);
    PageControl->setTabsVisible(false);
    // Flat-button tabs, should a descendant show them.
    PageControl->setStyleSheet(u"QTabBar::tab { border: none; padding: 3px 8px; }"_s);
    layout->addWidget(PageControl);

    tbsMain = addPage(u"tbsMain"_s, QString());
    pnlTitle = createTitlePanel(tbsMain, u"pnlTitle"_s);
    insertIntoPage(tbsMain, pnlTitle);

    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, &KvxCustomViewForm::focusChanged);
}

KvxCustomViewForm::~KvxCustomViewForm()
{
    // QObject would undo the connection only after the widgets are gone, and their going
    // moves the focus: the handler (and the virtual PageControlExit) would run on a form
    // already half destroyed.
    disconnect(m_focusConnection);
}

QWidget *KvxCustomViewForm::addPage(const QString &objectName, const QString &caption)
{
    auto *page = new QWidget;
    page->setObjectName(objectName);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The room below the page's controls (and above its toolbar) that a control with a
    // stretch takes.
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // The tab bar is hidden as a whole: a page control hides the page of a hidden tab too.
    PageControl->addPage(page, caption);
    return page;
}

QLabel *KvxCustomViewForm::createTitlePanel(QWidget *page, const QString &objectName)
{
    auto *panel = new QLabel(page);
    panel->setObjectName(objectName);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFixedHeight(kTitleHeight);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(128, 128, 128));
    palette.setColor(QPalette::WindowText, Qt::white);
    panel->setPalette(palette);
    QFont font = panel->font();
    font.setBold(true);
    panel->setFont(font);
    // It can take the focus, so that leaving an edit for it writes what was typed.
    panel->setFocusPolicy(Qt::ClickFocus);
    return panel;
}

void KvxCustomViewForm::setPageToolbar(QWidget *page, QWidget *toolbar)
{
    page->layout()->addWidget(toolbar);
}

QList<QIcon> KvxCustomViewForm::actionImages(const QStyle *style)
{
    return {
        KvxDBNavigator::Glyph(nbFirst),   KvxDBNavigator::Glyph(nbPrior),  KvxDBNavigator::Glyph(nbNext),
        KvxDBNavigator::Glyph(nbLast),    KvxDBNavigator::Glyph(nbInsert), KvxDBNavigator::Glyph(nbDelete),
        KvxDBNavigator::Glyph(nbPost),    KvxDBNavigator::Glyph(nbCancel), KvxDBNavigator::Glyph(nbSetQBE),
        KvxDBNavigator::Glyph(nbExecQBE), style->standardIcon(QStyle::SP_DialogCloseButton),
        style->standardIcon(QStyle::SP_FileDialogContentsView), style->standardIcon(QStyle::SP_FileDialogDetailedView),
        style->standardIcon(QStyle::SP_DriveNetIcon), style->standardIcon(QStyle::SP_DialogSaveButton),
        style->standardIcon(QStyle::SP_ArrowDown), style->standardIcon(QStyle::SP_ArrowUp),
        style->standardIcon(QStyle::SP_FileDialogListView),
    };
}

QAction *KvxCustomViewForm::newAction(vireo::ui::ActionList *list, const QString &name, const QString &caption,
                                      const QString &hint, int image)
{
    vireo::ui::ActionList::Spec spec;
    spec.name = name;
    spec.caption = caption;
    spec.hint = hint;
    spec.imageIndex = image;
    return list->add(spec);
}

QFrame *KvxCustomViewForm::newToolbar(QWidget *parent, const QString &name, Qt::FocusPolicy focus)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(name);
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    bar->setFocusPolicy(focus);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addStretch(1);
    return bar;
}

void KvxCustomViewForm::addToToolbar(QWidget *toolbar, QWidget *item)
{
    auto *layout = static_cast<QHBoxLayout *>(toolbar->layout());
    layout->insertWidget(layout->count() - 1, item); // before the closing stretch
}

KvxActionButton *KvxCustomViewForm::addButton(QWidget *toolbar, const QString &name, QAction *action, bool visible,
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

QFrame *KvxCustomViewForm::addSeparator(QWidget *toolbar, const QString &name, bool visible)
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

KvxActionButton *KvxCustomViewForm::toolButton(const QString &objectName) const
{
    return findChild<KvxActionButton *>(objectName);
}

QStringList KvxCustomViewForm::toolbarItems(const QWidget *toolbar)
{
    QStringList out;
    const QLayout *layout = toolbar->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (const QWidget *w = layout->itemAt(i)->widget())
            out << (w->property(kSeparator).toBool() ? u"-"_s : w->objectName());
    return out;
}

void KvxCustomViewForm::insertIntoPage(QWidget *page, QWidget *control, int stretch)
{
    auto *layout = qobject_cast<QVBoxLayout *>(page->layout());
    if (!layout) {
        control->setParent(page);
        return;
    }
    // Before the page's room: below what is there, above the toolbar.
    int at = layout->count();
    for (int i = layout->count() - 1; i >= 0; --i)
        if (layout->itemAt(i)->spacerItem()) {
            at = i;
            break;
        }
    layout->insertWidget(at, control, stretch);
}

void KvxCustomViewForm::Loaded()
{
    if (m_loaded)
        return;
    m_loaded = true;
    for (vireo::db::DataSet *ds : findChildren<vireo::db::DataSet *>())
        ds->loaded();
    FormCreate();
}

void KvxCustomViewForm::showEvent(QShowEvent *event)
{
    KvxViewForm::showEvent(event);
    if (!m_showPending)
        return;
    m_showPending = false;
    RunGuarded([this] {
        Loaded();
        kvxViewFormShow();
    });
}

void KvxCustomViewForm::hideEvent(QHideEvent *event)
{
    KvxViewForm::hideEvent(event);
    // Hidden itself, not only because its host page went out of view: the next show is a
    // showing of the view.
    if (isHidden())
        m_showPending = true;
}

void KvxCustomViewForm::focusChanged(QWidget *old, QWidget *now)
{
    const auto inside = [this](QWidget *w) { return w && (w == PageControl || PageControl->isAncestorOf(w)); };
    if (inside(old) && !inside(now))
        PageControlExit();
}

} // namespace kvx

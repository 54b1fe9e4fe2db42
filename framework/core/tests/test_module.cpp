/*
 * Exercises the layer that docks module forms in a host page: an interface that hands out views by
 * number, the way a view docks and closes, the loading of modules by file name, and a tool bar
 * that copies the top level of a menu bar. A small interface and view defined here serve the first
 * tests, while the package test loads fixture modules from a directory fixed at build time. Closed
 * views and replaced buttons may go through Qt's deferred deletion, so several tests run those
 * events by hand before they check what is left.
 */
#include "kvx/KvxClassRegistry.h"
#include "kvx/KvxError.h"
#include "kvx/KvxPackage.h"
#include "kvx/TMenuBar.h"

#include "vireo/db/Abort.h"
#include "vireo/test/TestDatabase.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace kvx;

namespace {

class TPlainView : public KvxViewForm
{
public:
    using KvxViewForm::KvxViewForm;
    // Set by a test to make the close query answer no; false lets the view close.
    bool refuse = false;

protected:
    void FormCloseQuery(bool &canClose) override { canClose = !refuse; }
};

class TTwoViewIntf : public KvxModuleInterface
{
public:
    TTwoViewIntf() { setViewSlotCount(2); }
    int created = 0;

protected:
    KvxViewForm *GetView(int viewIndex, QWidget *parent) override
    {
        // Tested before the index, so a call without a parent answers null whatever the index and
        // leaves created as it was.
        if (!parent)
            return nullptr;
        // Relies on invalidViewIndex leaving by exception, since nothing returns here and the
        // lines below would build a view for a bad index.
        if (viewIndex < 1 || viewIndex > 2)
            invalidViewIndex();
        ++created;
        return new TPlainView(nullptr, parent);
    }
};

// A host page on the stack. Views made with it as parent are deleted with it, so a test need not
// delete them.
struct Page
{
    QWidget widget;
    Page() { widget.resize(400, 300); }
};

} // namespace

TEST(KvxModuleInterface, OpenViewTwiceGivesTheSameViewCountedOnce)
{
    Page page;
    TTwoViewIntf intf;
    KvxViewForm *a = intf.OpenView(1, &page.widget);
    KvxViewForm *b = intf.OpenView(1, &page.widget);
    EXPECT_EQ(a, b);
    // The second call must be answered from the slot; another trip through GetView would make this
    // 2.
    EXPECT_EQ(intf.created, 1);
    EXPECT_EQ(intf.OpenViewCount(), 1);
    // Views are numbered from 1, so with two slots 3 and 0 are the nearest wrong values on either
    // side.
    EXPECT_THROW(intf.OpenView(3, &page.widget), EListError);
    EXPECT_THROW(intf.OpenView(0, &page.widget), EListError);

    // Without a parent nothing comes back, and the slot still counts (as handed out).
    Page other;
    EXPECT_EQ(intf.OpenView(2, nullptr), nullptr);
    EXPECT_EQ(intf.OpenViewCount(), 2);

    // Declared after its parent page and so destroyed before it, which takes it off the page's
    // child list; in the other order the page would delete an object on the stack.
    TPlainView stranger(nullptr, &other.widget);
    // A close notice for a view this interface did not hand out matches no slot, so the count
    // stays at 2. The notice for the first view frees its slot and leaves 1, the slot handed out
    // without a view.
    intf.NotifyClose(&stranger);
    EXPECT_EQ(intf.OpenViewCount(), 2);
    intf.NotifyClose(a);
    EXPECT_EQ(intf.OpenViewCount(), 1);
    EXPECT_EQ(intf.ModuleViews(0), nullptr);
}

TEST(KvxViewForm, DockedViewFillsItsPageWithoutCaption)
{
    Page page;
    auto *docked = new TPlainView(nullptr, &page.widget);
    page.widget.show();
    QApplication::processEvents();
    EXPECT_TRUE(docked->isDocked());
    EXPECT_FALSE(docked->isWindow());
    EXPECT_EQ(docked->parentWidget(), &page.widget);
    EXPECT_EQ(docked->geometry(), page.widget.rect());

    TPlainView loose;
    EXPECT_FALSE(loose.isDocked());
    EXPECT_TRUE(loose.isWindow());
}

TEST(KvxViewForm, CloseViewHonoursCloseQueryAndHandler)
{
    Page page;
    // QPointer turns null when the view is destroyed, so the test can ask after each close whether
    // it still exists.
    QPointer<TPlainView> view = new TPlainView(nullptr, &page.widget);
    view->refuse = true;
    EXPECT_THROW(view->CloseView(), vireo::db::Abort);
    QApplication::processEvents();
    ASSERT_TRUE(view);

    // The host's handler frees the page itself and answers "none": a silent abort.
    view->refuse = false;
    int calls = 0;
    view->setOnClose([&](KvxViewForm *, TCloseAction &action) {
        ++calls;
        action = caNone;
    });
    EXPECT_THROW(view->CloseView(), vireo::db::Abort);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(view);

    // With no handler and a willing close query the close goes through, but the pointer turns null
    // only once the deferred deletion has been run.
    view->setOnClose({});
    view->CloseView();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view);
}

TEST(KvxPackage, LoadsModulesByNameAndReportsBadFiles)
{
    const QString dir = QString::fromUtf8(KVX_FIXTURE_MODULE_DIR);
    Page page;

    auto good = KvxPackage::LoadPackage(u"GoodModule.bpl"_s, dir);
    ASSERT_TRUE(KvxClassRegistry::IsRegistered(u"TGoodIntf"_s));
    KvxModuleInterface *intf = KvxClassRegistry::Create(u"TGoodIntf"_s);
    ASSERT_NE(intf, nullptr);
    KvxViewForm *view = intf->OpenView(1, &page.widget);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), &page.widget);
    EXPECT_NE(view->findChild<QLabel *>(), nullptr);
    try {
        intf->OpenView(2, &page.widget);
        FAIL() << "no error for an index outside the slots";
    } catch (const EListError &) {
    }
    // The interface and any view waiting for deletion go now, while the module that holds their
    // code is still loaded; the package is unloaded at the end.
    delete intf;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    KvxPackage::LoadPackage(u"BrokenModule.bpl"_s, dir);
    std::unique_ptr<KvxModuleInterface> broken(KvxClassRegistry::Create(u"TBrokenIntf"_s));
    ASSERT_TRUE(broken);
    try {
        broken->OpenView(1, &page.widget);
        FAIL() << "broken module handed out a view";
    } catch (const EKvxError &e) {
        EXPECT_EQ(e.message(), u"TBrokenIntf.GetView: Código de View inválido"_s);
    }

    // EmptyModule loads without error but registers nothing, so the size stays the same, and
    // creating an unknown class answers null instead of throwing.
    const QStringList before = KvxClassRegistry::RegisteredClasses();
    KvxPackage::LoadPackage(u"EmptyModule.bpl"_s, dir);
    EXPECT_EQ(KvxClassRegistry::RegisteredClasses().size(), before.size());
    EXPECT_EQ(KvxClassRegistry::Create(u"TEmptyIntf"_s), nullptr);

    EXPECT_THROW(KvxPackage::LoadPackage(u"Missing.bpl"_s, dir), EKvxError);
    vireo::test::TempDir tmp;
    // Written as Texto.so but asked for as Texto.bpl. Plain text cannot be loaded as a library,
    // and that failure must come out as EKvxError, as for a missing file.
    QFile notModule(tmp.file(u"Texto.so"_s));
    ASSERT_TRUE(notModule.open(QIODevice::WriteOnly));
    notModule.write("isto não é um módulo");
    notModule.close();
    EXPECT_THROW(KvxPackage::LoadPackage(u"Texto.bpl"_s, tmp.path()), EKvxError);

    // Unloading a module takes its class out of the registry.
    KvxPackage::UnloadPackage(good);
    EXPECT_FALSE(KvxClassRegistry::IsRegistered(u"TGoodIntf"_s));
}

TEST(TMenuBar, MirrorsTheTopLevelItems)
{
    QMenuBar menu;
    QMenu *file = menu.addMenu(u"&Arquivo"_s);
    file->addAction(u"Sair"_s);
    menu.addMenu(u"A&juda"_s);
    TMenuBar bar;
    bar.SetMenu(&menu);
    QList<QToolButton *> buttons;
    for (QToolButton *b : bar.findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        if (b->defaultAction()) // not the toolbar's own extension button
            buttons << b;
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->defaultAction()->text(), u"&Arquivo"_s);
    EXPECT_EQ(buttons[0]->defaultAction()->menu(), file);

    QMenuBar other;
    other.addMenu(u"Outro"_s);
    bar.SetMenu(&other);
    // Any deletion still queued is run first; what remains is the one action for the single menu
    // of the second bar.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(bar.actions().size(), 1);
}

// The first menu bar dies with the inner block while the tool bar still has its button, so SetMenu
// must drop that button without help from the old menu. One left behind would make a second
// action, or show up among the captions as <vazio> because its default action is gone.
TEST(TMenuBar, ANewMenuReplacesTheButtonsOfOneSinceDestroyed)
{
    TMenuBar bar;
    {
        QMenuBar gone;
        gone.addMenu(u"Antigo"_s);
        bar.SetMenu(&gone);
    }
    QMenuBar menu;
    menu.addMenu(u"Novo"_s);
    bar.SetMenu(&menu);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList captions;
    for (QToolButton *b : bar.findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        if (b->isVisibleTo(&bar) || b->defaultAction())
            captions << (b->defaultAction() ? b->defaultAction()->text() : u"<vazio>"_s);
    EXPECT_EQ(bar.actions().size(), 1);
    EXPECT_EQ(captions, QStringList{u"Novo"_s});
}

TEST(TMenuBar, ButtonsShowTheCaptionEvenWhenTheItemHasAPicture)
{
    QMenuBar menu;
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    QMenu *file = menu.addMenu(QIcon(picture), u"&Arquivo"_s);
    file->addAction(u"Sair"_s);
    TMenuBar bar;
    bar.SetMenu(&menu);
    auto *button = qobject_cast<QToolButton *>(bar.widgetForAction(bar.actions().value(0)));
    ASSERT_NE(button, nullptr);
    // With text only, the picture set on the item cannot take the place of the caption.
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextOnly);
    EXPECT_TRUE(button->autoRaise());
}

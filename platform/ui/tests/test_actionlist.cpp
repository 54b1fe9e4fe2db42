/*
 * Checks that an action list runs its update handler from the event loop without being asked, and
 * that actions pick up their icons when the images arrive after them.
 */
#include "vireo/ui/ActionList.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using vireo::ui::ActionList;

TEST(ActionList, UpdateHandlerRunsWhenTheLoopGoesIdle)
{
    ActionList list;
    QAction *save = list.add({u"actSalvar"_s, u"&Salvar"_s, u"Salva o registro"_s,
                              QKeySequence(Qt::Key_F2), u"Registro"_s, 1});
    list.add({u"actSair"_s, u"Sai&r"_s, u"Sai"_s, {}, u"Arquivo"_s, -1});
    bool dirty = false;
    int runs = 0;
    list.setOnUpdate([&] {
        ++runs;
        save->setEnabled(dirty);
    });
    EXPECT_EQ(list.action(u"actSalvar"_s), save);
    EXPECT_EQ(save->toolTip(), u"Salva o registro"_s);
    EXPECT_EQ(list.inCategory(u"Registro"_s).size(), 1);

    // The state changes; nobody calls update: the next idle moment does.
    dirty = true;
    // The loop has to run for idle time to occur; 50 ms bounds the wait. The second loop shows
    // that updating goes on after the first time.
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GT(runs, 0);
    EXPECT_TRUE(save->isEnabled());
    dirty = false;
    QEventLoop loop2;
    QTimer::singleShot(50, &loop2, &QEventLoop::quit);
    loop2.exec();
    EXPECT_FALSE(save->isEnabled());

    // The action was added with image index 1, so it takes the second icon; the first is null and
    // would fail the check.
    QPixmap pm(8, 8);
    pm.fill(Qt::red);
    list.setImages({QIcon(), QIcon(pm)});
    EXPECT_FALSE(save->icon().isNull());
}

#include "vireo/ui/ActionList.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

using vireo::ui::ActionList;

TEST(ActionList, UpdateHandlerRunsWhenTheLoopGoesIdle)
{
    ActionList list;
    QAction *save = list.add({QStringLiteral("actSalvar"), QStringLiteral("&Salvar"), QStringLiteral("Salva o registro"),
                              QKeySequence(Qt::Key_F2), QStringLiteral("Registro"), 1});
    list.add({QStringLiteral("actSair"), QStringLiteral("Sai&r"), QStringLiteral("Sai"), {}, QStringLiteral("Arquivo"), -1});
    bool dirty = false;
    int runs = 0;
    list.setOnUpdate([&] {
        ++runs;
        save->setEnabled(dirty);
    });
    EXPECT_EQ(list.action(QStringLiteral("actSalvar")), save);
    EXPECT_EQ(save->toolTip(), QStringLiteral("Salva o registro"));
    EXPECT_EQ(list.inCategory(QStringLiteral("Registro")).size(), 1);

    // The state changes; nobody calls update: the next idle moment does.
    dirty = true;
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

    QPixmap pm(8, 8);
    pm.fill(Qt::red);
    list.setImages({QIcon(), QIcon(pm)});
    EXPECT_FALSE(save->icon().isNull());
}

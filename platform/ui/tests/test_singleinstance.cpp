#include "vireo/ui/SingleInstance.h"

#include <QEventLoop>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using vireo::ui::SingleInstance;

TEST(SingleInstance, SecondStartAsksTheFirstToComeForward)
{
    const QString key = u"VireoTeste-"_s + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstance first(key);
    ASSERT_TRUE(first.isFirst());
    int requests = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++requests; });

    SingleInstance second(key);
    EXPECT_FALSE(second.isFirst());
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    QObject::connect(&first, &SingleInstance::activationRequested, &loop, &QEventLoop::quit);
    if (requests == 0)
        loop.exec();
    EXPECT_EQ(requests, 1);
}

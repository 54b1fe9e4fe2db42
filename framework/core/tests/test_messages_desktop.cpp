/*
 * Checks three desktop helpers against the running platform: starting a program from a command
 * line, bringing a window forward by its title, and finding a widget's place on the screen. The
 * program and window tests wait with a time limit, because those effects can arrive after the call
 * returns.
 */
#include "kvx/Messages.h"

#include "vireo/test/TestDatabase.h"

#include <QFile>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kvx;

TEST(WinExecute, StartsAProgramWithoutWaitingAndWithoutAShell)
{
    vireo::test::TempDir dir;
    const QString made = dir.file(u"com espaço.txt"_s);
    EXPECT_EQ(WinExecute(u"touch \"%1\""_s.arg(made), 1), 0);
    // The call returns without waiting for touch, so the file is polled for up to 10 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(made); }, 10000));

    // No shell: the words reach the program as they are.
    const QString literal = dir.file(u"$(echo x)"_s);
    EXPECT_EQ(WinExecute(u"touch \"%1\""_s.arg(literal)), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(literal); }, 10000));
    EXPECT_FALSE(QFile::exists(dir.file(u"x"_s)));

    EXPECT_EQ(WinExecute(dir.file(u"nao-existe"_s)), -1);
    EXPECT_EQ(WinExecute(QString()), -1);
}

TEST(WinSwitchTo, RestoresAndActivatesTheWindowWhoseTitleStartsWithThePrefix)
{
    QWidget other;
    other.setWindowTitle(u"Cadastramento"_s);
    other.show();
    QWidget calculator;
    calculator.setWindowTitle(u"Calculadora de dígitos"_s);
    calculator.showMinimized();
    ASSERT_TRUE(calculator.isMinimized());

    EXPECT_TRUE(WinSwitchTo(u"CALCULADORA"_s));
    EXPECT_FALSE(calculator.isMinimized());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&calculator));

    EXPECT_FALSE(WinSwitchTo(u"Exportação"_s));
    // Longer than the title, so the title cannot start with it.
    EXPECT_FALSE(WinSwitchTo(u"Calculadora de dígitos e mais"_s));
}

TEST(AbsolutePosition, ScreenPointOfTheTopLeftCorner)
{
    QWidget window;
    window.setGeometry(200, 150, 300, 200);
    QWidget child(&window);
    child.setGeometry(10, 20, 50, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // 200 + 10 and 150 + 20: the child's offset added to the window's origin.
    EXPECT_EQ(AbsolutePosition(&child), QPoint(210, 170));
    EXPECT_EQ(AbsolutePosition(nullptr), QPoint());
}

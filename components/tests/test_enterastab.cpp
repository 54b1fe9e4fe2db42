/*
 * Drives real Qt widgets with synthetic key events to check that Enter moves the focus as Tab
 * would. The fixture shows a window of controls and enables the TEnterAsTab; enterIn() focuses one
 * control, sends it a press and a release, and returns the widget that ends up focused, which the
 * tests compare with the expected neighbour or with the control itself. GoogleTest builds a new
 * fixture for each test, so changed settings do not carry over.
 */
#include "qor/EnterAsTab.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace qor;

namespace {

// A form of the usual controls, in tab order.
class EnterAsTabForm : public ::testing::Test
{
protected:
    // Adding the controls to the layout makes them children of window, which then deletes them.
    // The order of the list becomes the tab order that the expected results rely on.
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *w : std::initializer_list<QWidget *>{first, second, memo, rich, button, check, spin, last})
            layout->addWidget(w);
        window.show();
        // QApplication::focusWidget() reports a widget of the active window, so enterIn() needs
        // this window to be active.
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        enterAsTab.Enable();
    }

    void TearDown() override { enterAsTab.Disable(); }

    // Focuses w and presses Enter in it (keypad: the numeric keypad's Enter); returns the
    // widget that has the focus once the queued events have run.
    QWidget *enterIn(QWidget *w, bool keypad = false)
    {
        w->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), w);
        const Qt::Key key = keypad ? Qt::Key_Enter : Qt::Key_Return;
        const Qt::KeyboardModifiers mods = keypad ? Qt::KeypadModifier : Qt::NoModifier;
        QKeyEvent press(QEvent::KeyPress, key, mods, u"\r"_s);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, u"\r"_s);
        // The press may have moved the focus, so the release goes to the widget that has it now,
        // as with a real keyboard.
        QApplication::sendEvent(QApplication::focusWidget(), &release);
        QCoreApplication::processEvents();
        return QApplication::focusWidget();
    }

    QWidget window;
    QLineEdit *first = new QLineEdit;
    QLineEdit *second = new QLineEdit;
    QPlainTextEdit *memo = new QPlainTextEdit;
    QTextEdit *rich = new QTextEdit;
    QPushButton *button = new QPushButton(u"Gravar"_s);
    QCheckBox *check = new QCheckBox(u"Ativo"_s);
    QSpinBox *spin = new QSpinBox;
    QLineEdit *last = new QLineEdit;
    TEnterAsTab enterAsTab;
};

} // namespace

TEST_F(EnterAsTabForm, EnterMovesOnFromOrdinaryControls)
{
    const struct
    {
        const char *name;
        QWidget *from;
        QWidget *to;
    } cases[] = {
        {"line edit", first, second},
        {"check box", check, spin},
        {"spin box", spin, last},
        {"last control wraps to the first", last, first},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(enterIn(c.from), c.to);
        EXPECT_EQ(enterIn(c.from, /*keypad=*/true), c.to);
    }
}

TEST_F(EnterAsTabForm, TheControlStillGetsItsEnter)
{
    int returned = 0;
    QObject::connect(first, &QLineEdit::returnPressed, [&] { ++returned; });
    EXPECT_EQ(enterIn(first), second);
    // Exactly one: the edit must see the key, and must not see it twice, although the focus moves
    // on.
    EXPECT_EQ(returned, 1);
}

TEST_F(EnterAsTabForm, ExcludedControlsKeepTheirEnter)
{
    EXPECT_EQ(enterIn(memo), memo);
    // Unmoved focus alone could also mean a swallowed key; the line break proves that the memo
    // received it.
    EXPECT_EQ(memo->toPlainText(), u"\n"_s);
    EXPECT_EQ(enterIn(rich), rich);
    EXPECT_EQ(enterIn(button), button);
}

TEST_F(EnterAsTabForm, ExcludeComponentsReplacesTheList)
{
    // The host's own list; the memo names cover the plain and the rich text edits.
    enterAsTab.setExcludeComponents(
        {u"TBitBtn"_s, u"TButton"_s, u"TDBMemo"_s, u"TMemo"_s});
    EXPECT_EQ(enterIn(rich), rich);
    EXPECT_EQ(enterIn(memo), memo);

    // Names match without regard to case, so "tedit" covers a QLineEdit, and a base class such as
    // QAbstractSpinBox covers the QSpinBox derived from it. The getter must still return the list
    // exactly as it was set.
    const struct
    {
        const char *name;
        QStringList exclude;
        QWidget *from;
        QWidget *to;
    } cases[] = {
        {"desktop name of the edit", {u"tedit"_s}, first, first},
        {"Qt class name", {u"QLineEdit"_s}, first, first},
        {"Qt base class name", {u"QAbstractSpinBox"_s}, spin, spin},
        {"buttons no longer excluded", {u"TMemo"_s}, button, check},
        {"empty list", {}, second, memo},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        enterAsTab.setExcludeComponents(c.exclude);
        EXPECT_EQ(enterAsTab.ExcludeComponents(), c.exclude);
        EXPECT_EQ(enterIn(c.from), c.to);
    }
}

TEST_F(EnterAsTabForm, EachEnterKeyHasItsOwnSetting)
{
    enterAsTab.setKeypadEnterType(kyEnter);
    EXPECT_EQ(enterIn(first, /*keypad=*/true), first);
    // The keyboard setting is still the default kyTab here, so only the keypad's Enter stays put.
    EXPECT_EQ(enterIn(first), second);

    enterAsTab.setKeypadEnterType(kyTab);
    enterAsTab.setKeyboardEnterType(kyEnter);
    EXPECT_EQ(enterIn(first), first);
    EXPECT_EQ(enterIn(first, /*keypad=*/true), second);
}

TEST_F(EnterAsTabForm, DisableTakesTheHandlingAway)
{
    enterAsTab.Disable();
    EXPECT_EQ(enterIn(first), first);
    enterAsTab.Enable();
    EXPECT_EQ(enterIn(first), second);
}

TEST_F(EnterAsTabForm, DefaultsOfANewComponent)
{
    const TEnterAsTab fresh;
    EXPECT_EQ(fresh.KeyboardEnterType(), kyTab);
    EXPECT_EQ(fresh.KeypadEnterType(), kyTab);
    EXPECT_EQ(fresh.ExcludeComponents(),
              QStringList({u"TBitBtn"_s, u"TButton"_s, u"TDBMemo"_s,
                           u"TDBRichEdit"_s, u"TMemo"_s, u"TRichEdit"_s}));
    // Constructing the component is not enough; SetUp() has to call Enable().
    EXPECT_FALSE(fresh.isEnabled());
}

TEST_F(EnterAsTabForm, AClickEndsTheBusyCursor)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors form a stack, so two are pushed: the right click has to remove both, and
    // restoring just one would leave a cursor for the last check to find. The middle click must
    // leave them alone.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QPointF at(5, 5);
    QMouseEvent middle(QEvent::MouseButtonPress, at, first->mapToGlobal(at), Qt::MiddleButton, Qt::MiddleButton,
                       Qt::NoModifier);
    QApplication::sendEvent(first, &middle);
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);

    QMouseEvent right(QEvent::MouseButtonPress, at, first->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(first, &right);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

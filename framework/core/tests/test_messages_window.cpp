/*
 * Opens the real message windows and checks their look, keys, size, dragging and placing, and
 * their effect on other windows. A Show call blocks until its window is answered, so a ModalDriver
 * is set up first and its handler inspects and answers the window from inside that call. A
 * MessageRecorder with setShowWindows() lets the window open and still records the result. Tests
 * of layout and dragging build a KvxMessageForm directly instead and need neither helper.
 */
#include "kvx/KvxMessageForm.h"
#include "kvx/MessageRecorder.h"
#include "kvx/Messages.h"

#include "vireo/test/ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace Qt::StringLiterals;
using namespace kvx;
using vireo::test::ModalDriver;

// GoogleTest finds PrintTo through the namespace of the argument type, and QColor and QPoint are
// global. Moved into the unnamed namespace below, these overloads would not be found and failures
// would print raw bytes.
void PrintTo(const QColor &c, std::ostream *os) { *os << c.name(QColor::HexArgb).toStdString(); }
void PrintTo(const QPoint &p, std::ostream *os) { *os << '(' << p.x() << ", " << p.y() << ')'; }

namespace {

void pressKey(QWidget *window, Qt::Key key)
{
    // Keys go to the child that holds the focus, as they would for a user; the window itself gets
    // them only if no child has it.
    QWidget *target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key);
}

// grab() paints the widget into a pixmap, so windows lying on top of it do not change the colour
// read. The point is relative to the widget.
QColor pixel(QWidget *w, QPoint at) { return w->grab().toImage().pixelColor(at); }

struct FunctionCase
{
    const char *name;
    int (*show)(const QString &);
    MessageKind kind;
    QString title;
    QColor titleColor;
    QColor shapeColor;
    // Index for KvxMessageForm::imageListIcon, from 0 to 3.
    int icon;
    QString captions[3]; // empty: hidden
    // Counted from 1, like KvxMessageForm::button().
    int defaultButton;
    int enterResult;
    int escResult;
};

const QColor white(255, 255, 255), black(0, 0, 0), red(255, 0, 0), green(0, 128, 0), yellow(255, 255, 0), navy(0, 0, 128);

// Buttons fill up from the right: a single one is button 3, a pair is 2 and 3. Esc gives the
// mildest answer on offer: mrCancel with three buttons, mrNo with two, mrOk with one.
const FunctionCase kFunctions[] = {
    {"ShowError", ShowError, MessageKind::Error, u"Erro:"_s, white, red, 0, {{}, {}, u"OK"_s}, 3, mrOk, mrOk},
    {"ShowMessage", ShowMessage, MessageKind::Message, u"Informação:"_s, white, green, 3, {{}, {}, u"OK"_s}, 3, mrOk, mrOk},
    {"ShowWarning", ShowWarning, MessageKind::Warning, u"Aviso:"_s, black, yellow, 1, {{}, {}, u"OK"_s}, 3, mrOk, mrOk},
    {"ShowQuestion", ShowQuestion, MessageKind::Question, u"Confirmação:"_s, white, navy, 2,
     {u"Sim"_s, u"Não"_s, u"Cancelar"_s}, 1, mrYes, mrCancel},
    {"ShowConfirmation", ShowConfirmation, MessageKind::Confirmation, u"Confirmação:"_s, white, navy, 2,
     {{}, u"&Sim"_s, u"&Não"_s}, 2, mrYes, mrNo},
    {"ShowErrorConfirmation", ShowErrorConfirmation, MessageKind::ErrorConfirmation, u"Erro:"_s, white, red, 0,
     {{}, u"&Sim"_s, u"&Não"_s}, 2, mrYes, mrNo},
};

// What the test saw of the window while it was up.
struct Seen
{
    // Stays false when another kind of window came up; the other fields then keep their defaults
    // and say nothing.
    bool isMessageForm = false;
    QString appTitle, title, text;
    QColor titleColor, shapePixel, circlePixel;
    QImage icon;
    QString captions[3];
    bool enabled[3] = {};
    // 0 means that no button had it; otherwise 1 to 3.
    int focused = 0;
    int isDefault = 0;
    bool frameless = false;
};

// Copies everything out as values, because the checks run after the Show call has returned and the
// window has been answered. It must therefore be called before the key is sent.
Seen look(QWidget *w)
{
    Seen s;
    auto *form = qobject_cast<KvxMessageForm *>(w);
    if (!form)
        return s;
    s.isMessageForm = true;
    s.appTitle = form->titleBar()->text();
    s.title = form->titleLabel()->text();
    s.text = form->messageLabel()->text();
    s.titleColor = form->titleLabel()->palette().color(QPalette::WindowText);
    const QRect shape = form->titleShapeRect();
    s.shapePixel = pixel(form, QPoint(shape.right() - 10, shape.center().y()));
    const QRect circle = form->iconCircleRect();
    // At mid-height the circle reaches the left side of its rectangle, so 3 pixels in is already
    // inside it. On a row near the top the same offset would miss it.
    s.circlePixel = pixel(form, QPoint(circle.left() + 3, circle.center().y()));
    // Found by object name: the icon label has to keep the name "icon".
    s.icon = form->findChild<QLabel *>(u"icon"_s)->pixmap().toImage();
    for (int i = 0; i < 3; ++i) {
        QPushButton *b = form->button(i + 1);
        // isVisibleTo() tells whether the button itself was hidden, whatever the state of the
        // form. A hidden button is noted as an empty caption, to match the table.
        s.captions[i] = b->isVisibleTo(form) ? b->text() : QString();
        s.enabled[i] = b->isEnabled();
        if (b->hasFocus())
            s.focused = i + 1;
        if (b->isDefault())
            s.isDefault = i + 1;
    }
    s.frameless = form->windowFlags().testFlag(Qt::FramelessWindowHint);
    return s;
}

class MessageWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { QGuiApplication::setApplicationDisplayName(u"Vireo - Cadastro de Obras"_s); }
    // The display name belongs to the whole application and would otherwise carry over into later
    // tests.
    void TearDown() override { QGuiApplication::setApplicationDisplayName(QString()); }
};

} // namespace

TEST_F(MessageWindowTest, EachFunctionShowsItsWindowAndAnswersEnterAndEsc)
{
    for (const FunctionCase &c : kFunctions) {
        SCOPED_TRACE(c.name);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            MessageRecorder rec;
            // No answer is queued, so the result comes from the key pressed in the real window.
            rec.setShowWindows();
            Seen seen;
            // Has to exist before c.show(), which does not return until the handler has pressed
            // the key.
            ModalDriver driver([&](QWidget *w) {
                seen = look(w);
                pressKey(w, key);
            });
            const int result = c.show(u"Confirma a gravação da obra?"_s);
            // These three stop the test first, since the contents of seen mean nothing unless the
            // handler ran once on a message window.
            ASSERT_FALSE(driver.timedOut());
            ASSERT_EQ(driver.handled(), 1);
            ASSERT_TRUE(seen.isMessageForm);
            EXPECT_EQ(result, key == Qt::Key_Escape ? c.escResult : c.enterResult);
            ASSERT_EQ(rec.messages().size(), 1);
            EXPECT_EQ(rec.messages().at(0).kind, c.kind);
            EXPECT_EQ(rec.messages().at(0).result, result);

            EXPECT_TRUE(seen.frameless);
            EXPECT_EQ(seen.appTitle, u"Vireo - Cadastro de Obras"_s);
            EXPECT_EQ(seen.title, c.title);
            EXPECT_EQ(seen.text, u"Confirma a gravação da obra?"_s);
            EXPECT_EQ(seen.titleColor, c.titleColor);
            EXPECT_EQ(seen.shapePixel, c.shapeColor);
            EXPECT_EQ(seen.circlePixel, c.shapeColor);
            EXPECT_EQ(seen.icon, KvxMessageForm::imageListIcon(c.icon).toImage());
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(seen.captions[i], c.captions[i]) << "button " << i + 1;
                // A hidden button must be disabled as well.
                EXPECT_EQ(seen.enabled[i], !c.captions[i].isEmpty()) << "button " << i + 1;
            }
            EXPECT_EQ(seen.focused, c.defaultButton);
            EXPECT_EQ(seen.isDefault, c.defaultButton);
        }
    }
}

TEST_F(MessageWindowTest, TheFourIconsDiffer)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(KvxMessageForm::imageListIcon(i).isNull());
        // Starting at i + 1 compares each of the 6 pairs once.
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(KvxMessageForm::imageListIcon(i).toImage(), KvxMessageForm::imageListIcon(j).toImage()) << i << j;
    }
}

TEST_F(MessageWindowTest, ButtonsAnswerWhenClicked)
{
    MessageRecorder rec;
    rec.setShowWindows();
    {
        // Button 2 of a question is "Não". Each driver is confined to its own block, so it is gone
        // before the next one starts.
        ModalDriver driver([](QWidget *w) { qobject_cast<KvxMessageForm *>(w)->button(2)->click(); });
        EXPECT_EQ(ShowQuestion(u"Salvar as alterações?"_s), mrNo);
    }
    {
        // Alt+N comes from the "&" in the caption "&Não" of button 3.
        ModalDriver driver([](QWidget *w) { QTest::keyClick(w, Qt::Key_N, Qt::AltModifier); });
        EXPECT_EQ(ShowConfirmation(u"Excluir?"_s), mrNo);
    }
}

TEST_F(MessageWindowTest, LongTextMakesTheWindowTaller)
{
    KvxMessageForm oneLine(MessageKind::Message, u"Gravado."_s);
    QString longText;
    // 40 times 27 characters, 1080 in all, which has to wrap onto many lines.
    for (int i = 0; i < 40; ++i)
        longText += u"Texto comprido da mensagem "_s;
    KvxMessageForm tall(MessageKind::Message, longText + u"\rÚltima linha."_s);
    oneLine.show();
    tall.show();

    const QLabel *line = oneLine.messageLabel();
    // The window grows by exactly the height of its text label; its width stays fixed, as checked
    // below.
    EXPECT_EQ(oneLine.height(), KvxMessageForm::baseHeight() + line->height());
    EXPECT_GT(line->height(), 0);
    EXPECT_LT(line->height(), 2 * line->fontMetrics().height());

    const QLabel *label = tall.messageLabel();
    EXPECT_EQ(tall.width(), oneLine.width());
    EXPECT_EQ(tall.height(), KvxMessageForm::baseHeight() + label->height());
    EXPECT_GE(label->height(), 6 * label->fontMetrics().height());
    EXPECT_GE(label->height(), label->heightForWidth(label->width())); // the whole text fits
    // The last 14 characters are the line break and the 13 of "Última linha.".
    EXPECT_EQ(label->text().right(14), u"\nÚltima linha."_s);             // a carriage return breaks the line

    for (const KvxMessageForm *form : {&oneLine, &tall}) {
        const QRect b3 = form->button(3)->geometry();
        // QRect::right() is the last column inside the rectangle, not the one after it, hence the
        // extra 1. In a window 400 wide, a button ending at column 389 leaves 400 - 389 - 1 = 10.
        EXPECT_EQ(form->width() - b3.right() - 1, 10);
        EXPECT_EQ(form->height() - b3.bottom() - 1, 10);
        // Buttons 1 and 2 are hidden in this kind of message, but their places are still laid out
        // and must keep the order.
        EXPECT_LT(form->button(1)->geometry().right(), form->button(2)->geometry().left());
        EXPECT_LT(form->button(2)->geometry().right(), b3.left());
        EXPECT_EQ(form->button(1)->geometry().top(), b3.top());
        EXPECT_LT(form->messageLabel()->geometry().bottom(), b3.top());
    }
}

TEST_F(MessageWindowTest, MarkupIsShownAsText)
{
    KvxMessageForm form(MessageKind::Warning, u"<b>CEP</b> inválido"_s);
    EXPECT_EQ(form.messageLabel()->textFormat(), Qt::PlainText);
}

TEST_F(MessageWindowTest, DraggingTheTitleBarMovesTheWindow)
{
    KvxMessageForm form(MessageKind::Message, u"Arraste-me"_s);
    form.move(100, 100);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QLabel *bar = form.titleBar();
    // Read after the window is up, as the platform may not have put it exactly at 100, 100.
    const QPoint start = form.pos();
    const QPoint local(40, 8);
    const QPoint global = bar->mapToGlobal(local);
    // The events go straight to the title bar, so the real pointer plays no part. The global
    // positions of press and move differ by (30, 45), the distance the window has to travel.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(global), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
    const QPoint to = global + QPoint(30, 45);
    QMouseEvent move(QEvent::MouseMove, QPointF(local + QPoint(30, 45)), QPointF(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &move);
    // The local point is the starting one again: once the window has followed the pointer, the
    // pointer is over the same spot of the bar.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), QPointF(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &release);
    EXPECT_EQ(form.pos(), start + QPoint(30, 45));
}

TEST_F(MessageWindowTest, CentredOnTheMainWindow)
{
    QMainWindow main;
    main.setObjectName(u"frmMain"_s);
    main.setGeometry(50, 40, 900, 700);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    MessageRecorder rec;
    rec.setShowWindows();
    QPoint centre;
    QWidget *parent = nullptr;
    ModalDriver driver([&](QWidget *w) {
        // Taken inside the handler, while the window is still open.
        centre = w->frameGeometry().center();
        parent = w->parentWidget();
        pressKey(w, Qt::Key_Escape);
    });
    ShowMessage(u"Centralizada"_s);
    EXPECT_EQ(parent, &main);
    // Halving odd and even sizes can shift a centre by one pixel, so a difference of 1 is
    // accepted.
    EXPECT_LE((centre - main.frameGeometry().center()).manhattanLength(), 1);
}

TEST_F(MessageWindowTest, StayOnTopWindowsBecomeNormalButTheMainWindow)
{
    QMainWindow main(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    main.setObjectName(u"frmMain"_s);
    main.show();
    QWidget calculator(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    calculator.setWindowTitle(u"Calculadora"_s);
    calculator.show();
    QWidget plain;
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calculator));

    // Windows are not switched on here and no driver is set, so the flags must change even when
    // the message is only recorded.
    MessageRecorder rec;
    ShowMessage(u"Nada fica por cima desta mensagem."_s);

    EXPECT_FALSE(calculator.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The native window has flags of its own, so both levels are checked.
    EXPECT_FALSE(calculator.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(calculator.windowFlags().testFlag(Qt::Tool));
    // QWidget::setWindowFlags() hides the widget, so a change made that way needs a show() after
    // it.
    EXPECT_TRUE(calculator.isVisible());
    EXPECT_TRUE(main.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(plain.isVisible());
}

TEST_F(MessageWindowTest, AStayOnTopDialogKeepsRunningWhenAMessageComes)
{
    // Switching its style must not close a dialog that is waiting for the user.
    QDialog tool(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    MessageRecorder rec;
    bool visibleAfterMessage = false;
    // The driver handles the tool dialog, not the message: the recorder answers the warning
    // without a window.
    ModalDriver driver([&](QWidget *w) {
        ShowWarning(u"Aviso durante o diálogo"_s);
        // Hiding a dialog ends its exec() with Rejected, so it has to be still visible here and
        // the accept() below must decide the result.
        visibleAfterMessage = w->isVisible();
        static_cast<QDialog *>(w)->accept();
    });
    EXPECT_EQ(tool.exec(), QDialog::Accepted);
    EXPECT_TRUE(visibleAfterMessage);
    EXPECT_FALSE(tool.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(rec.messages().size(), 1);
}

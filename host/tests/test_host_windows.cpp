/*
 * Drives the host's windows as a user would, with synthetic keys, clicks and drags, and then
 * checks their fields, geometry, messages, clipboard and database rows. A kvx::MessageRecorder
 * collects the messages that the windows show and supplies the answers to their questions, so no
 * test waits for a person. The user window works on the database registered with db::Session,
 * which therefore has to be registered before the window is made and unregistered after it is
 * gone. Windows that free themselves on closing are followed by a QPointer or dropped after the
 * deferred deletions have been delivered.
 */
#include "HostFixture.h"

#include "kvx/KvxQuery.h"
#include "kvx/MessageRecorder.h"
#include "qor/CapturaClipBoard.h"
#include "qor/MatriculaEdit.h"
#include "vireo/db/Session.h"
#include "vireo/db/Transaction.h"
#include "vireo/domain/CriaBanco.h"
#include "vireo/domain/PasswordHash.h"
#include "vireo/domain/PrinterStatus.h"
#include "vireo/host/CalcDvRules.h"
#include "vireo/host/HostImages.h"
#include "vireo/host/StartupRules.h"
#include "vireo/host/TDBRadioGroup.h"
#include "vireo/host/THotForm.h"
#include "vireo/host/TTitleBar.h"
#include "vireo/host/TfrmCadUser.h"
#include "vireo/host/TfrmCalcDv.h"
#include "vireo/host/TfrmCalculadora.h"
#include "vireo/host/TfrmLogin.h"
#include "vireo/host/TfrmSobre.h"
#include "vireo/host/TfrmSplash.h"
#include "vireo/host/TfrmUserChangePassword.h"
#include "vireo/host/TransportPointer.h"
#include "vireo/host/UserAccounts.h"
#include "vireo/host/UserWindowRules.h"
#include "vireo/host/ProductPicture.h"
#include "vireo/host/TStretchedPicture.h"
#include "vireo/host/TStatusBar.h"
#include "vireo/host/WindowActivation.h"
#include "vireo/ui/DBEdit.h"
#include "vireo/ui/DataGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QPointer>
#include <QScreen>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace vireo;
using namespace vireo::host;
using namespace vireo::host::test;
using qor::TTipo;

// ---------------------------------------------------------------- status bar

// The main window's panels: the date of the postal table, a login of eight wide letters and a
// server's name must not be cut off; a short text keeps the panel's own width.
TEST(StatusBar, EveryPanelShowsItsWholeText)
{
    QWidget window;
    window.resize(1366, 40);
    auto *bar = new TStatusBar({400, 200, 200}, &window);
    bar->setGeometry(0, 0, 1366, 40);
    window.show();
    const QList<QLabel *> panels = bar->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(panels.size(), 3);
    // A width of 0 means that only the fit is checked, as the panel has to grow by an amount that
    // depends on the font. The two short texts also require the 200 given to the constructor,
    // which shows that a panel goes back to its own width after a long text.
    const struct
    {
        int panel;
        QString text;
        int width;
    } cases[] = {
        {2, u" Tabela CEP atualizada em: 22/12/2026"_s, 0},
        {1, u" Usuário conectado: WWWWWWWW"_s, 0},
        {0, u" BD: SERVIDOR-DA-SECRETARIA-DE-OBRAS/3050 (REGISTRO)"_s, 0},
        {2, u" Tabela CEP atualizada em: "_s, 200},
        {1, QString(), 200},
    };
    for (const auto &c : cases) {
        bar->setPanelText(c.panel, c.text);
        QLabel *label = panels.at(c.panel);
        EXPECT_EQ(bar->panelText(c.panel), c.text);
        // The contents rectangle leaves out the label's frame and margins, so the comparison
        // covers the space really left for the text.
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(c.text))
            << c.text.toStdString();
        if (c.width) {
            EXPECT_EQ(label->width(), c.width) << c.text.toStdString();
        }
    }
}

// ---------------------------------------------------------------- login and password windows

TEST(QtTranslation, QtsOwnTextsArePortugueseWhateverTheLocale)
{
    // The C locale is neither Portuguese nor the machine's own, so Portuguese button texts can
    // come only from the installed translation. It also writes 1.5 with a point, where a
    // Portuguese locale would write a comma.
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(StartupRules::installQtTranslation());
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    // The ampersand that marks the shortcut letter is taken out, as its place in the word is not
    // under test.
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), u"Cancelar"_s);
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text().remove(u'&'), u"Salvar"_s);
    // The locale is left alone: the program's own format settings decide numbers and dates.
    EXPECT_EQ(QLocale().toString(1.5), u"1.5"_s);
    // The default locale belongs to the whole process, so it is given back for the tests that
    // follow.
    QLocale::setDefault(QLocale::system());
}

TEST(LoginWindow, FieldsTakeTheirCaseAndLength)
{
    TfrmLogin login;
    login.show();
    // The text is typed key by key, so it passes through the field's own handling of case and
    // length. The ten characters SeGreDo123 end up as the eight of segredo1.
    QTest::keyClicks(login.edtUsuario, u"maria"_s);
    QTest::keyClicks(login.edtSenha, u"SeGreDo123"_s);
    EXPECT_EQ(login.user(), u"MARIA"_s);
    EXPECT_EQ(login.password(), u"segredo1"_s) << "lower case, up to 8 characters";
    EXPECT_EQ(login.edtSenha->echoMode(), QLineEdit::Password);

    // Showing the window again keeps the user and clears the passwords.
    login.hide();
    login.show();
    EXPECT_EQ(login.user(), u"MARIA"_s);
    EXPECT_TRUE(login.password().isEmpty());
}

TEST(LoginWindow, TheRetypeRowAndItsChecks)
{
    kvx::MessageRecorder messages;
    TfrmLogin login;
    // The height is taken while the retype row is still there; hiding the row is measured against
    // it below.
    const int full = login.height();
    login.show();
    QTest::keyClicks(login.edtSenha, u"abc"_s);
    QTest::keyClicks(login.edtRedigite, u"abd"_s);
    login.confirm();
    // One differing letter is enough to refuse. Both password fields are emptied, because the user
    // cannot see which of them was mistyped, and the dialog is not accepted.
    EXPECT_EQ(messages.texts(), QStringList{u"As senhas digitadas não coincidem."_s});
    EXPECT_TRUE(login.password().isEmpty());
    EXPECT_TRUE(login.retype().isEmpty());
    EXPECT_EQ(login.result(), QDialog::Rejected);

    login.setRetypeVisible(false);
    EXPECT_EQ(login.height(), full - TfrmLogin::RetypeRowHeight);
    EXPECT_TRUE(login.edtRedigite->isHidden());
    EXPECT_TRUE(login.lblRedigite->isHidden());
    // The retype field is still empty from the refusal above, so accepting "abc" shows that a
    // hidden row takes no part in the check.
    QTest::keyClicks(login.edtSenha, u"abc"_s);
    login.confirm();
    EXPECT_EQ(login.result(), QDialog::Accepted);
}

TEST(PasswordWindow, ChecksAgainstThePasswordOfTheLogin)
{
    kvx::MessageRecorder messages;
    // The window is given the login's password in lower case, and the current password is entered
    // in capitals. That it is accepted at the end shows that case does not count in this
    // comparison.
    TfrmUserChangePassword window(u"segredo"_s);
    window.show();
    window.edtSenhaAtual->setText(u"SEGREDO"_s);
    QTest::keyClicks(window.edtNovaSenha, u"Nova"_s);
    QTest::keyClicks(window.edtRedigite, u"nove"_s);
    window.confirm();
    EXPECT_EQ(messages.texts(), QStringList{u"As senhas digitadas não coincidem."_s});
    EXPECT_TRUE(window.edtNovaSenha->text().isEmpty());
    EXPECT_TRUE(window.edtRedigite->text().isEmpty());
    EXPECT_EQ(window.edtSenhaAtual->text(), u"SEGREDO"_s) << "the current password stays as typed";

    // The two entries differ only in case. They are taken as equal, and the new password comes out
    // in lower case.
    QTest::keyClicks(window.edtNovaSenha, u"NOVA"_s);
    QTest::keyClicks(window.edtRedigite, u"nova"_s);
    window.confirm();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(window.newPassword(), u"nova"_s);
}

// ---------------------------------------------------------------- borderless windows

namespace {

// Drags a widget with the left button by an offset, as the mouse does.
void drag(QWidget *widget, QPoint from, QPoint offset)
{
    // The global start is worked out once, before the window moves. Had it been mapped again after
    // the move, the offset would be counted twice.
    const QPoint globalFrom = widget->mapToGlobal(from);
    QMouseEvent press(QEvent::MouseButtonPress, from, globalFrom, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // A move event names no button that changed, but the left one has to be among those held down,
    // or it would not look like a drag.
    QMouseEvent move(QEvent::MouseMove, from + offset, globalFrom + offset, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, from + offset, globalFrom + offset, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

} // namespace

TEST(BorderlessWindows, TitlesAreWhiteOnNavyAndTheBarMovesTheWindow)
{
    TfrmLogin login;
    // The windows live on the stack, so the loop only hides them: a TfrmCalcDv that is closed
    // deletes itself, which must not happen to a local object.
    TfrmUserChangePassword password(u"x"_s);
    TfrmCalcDv dv;
    TfrmCalculadora calc(0, {});
    for (QWidget *window : std::initializer_list<QWidget *>{&login, &password, &dv, &calc}) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        auto *bar = window->findChild<TTitleBar *>();
        ASSERT_NE(bar, nullptr);
        const QImage title = bar->grab(bar->titleLabel()->geometry()).toImage();
        // The limits leave room for navy itself: QColor(0, 0, 128) has a lightness of 64, so it
        // counts as neither white nor dark. The blended pixels at the edges of white letters lie
        // above 64 too, and only letters drawn darker than the bar would be counted as dark.
        int white = 0, dark = 0;
        for (int y = 0; y < title.height(); ++y) {
            for (int x = 0; x < title.width(); ++x) {
                const QColor c = title.pixelColor(x, y);
                white += c.lightness() > 220;
                dark += c.lightness() < 50; // darker than the navy: black text
            }
        }
        EXPECT_GT(white, 20) << "the title is drawn in white";
        EXPECT_EQ(dark, 0);
        EXPECT_EQ(title.pixelColor(1, 1), QColor(0, 0, 128)) << "on the navy bar";

        window->move(100, 80);
        // The left button goes down inside the bar and moves by (60, 40), so a window at (100, 80)
        // has to end at (160, 120).
        drag(bar, QPoint(5, 5), QPoint(60, 40));
        EXPECT_EQ(window->pos(), QPoint(160, 120));
        window->hide();
    }
}

TEST(BorderlessWindows, ASecondStartBringsTheWindowBackInItsState)
{
    QWidget window;
    window.show();
    window.setWindowState(Qt::WindowMaximized);
    // setWindowState replaces the whole set of flags, so minimising here forgets that the window
    // was maximised. That is why bringForward is told which state to restore.
    window.setWindowState(Qt::WindowMinimized);
    bringForward(&window, Qt::WindowMaximized);
    EXPECT_EQ(window.windowState(), Qt::WindowMaximized) << "not un-maximised";
    EXPECT_TRUE(window.isVisible());

    window.setWindowState(Qt::WindowNoState);
    // The size is set before minimising, so the last check shows that an ordinary window also
    // comes back with its own measurements.
    window.resize(500, 300);
    window.setWindowState(Qt::WindowMinimized);
    bringForward(&window, Qt::WindowNoState);
    EXPECT_EQ(window.windowState(), Qt::WindowNoState);
    EXPECT_EQ(window.size(), QSize(500, 300));
}

// ---------------------------------------------------------------- check-digit calculator

class CalcDvWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Made on the heap because the window frees itself when closed. TearDown deletes it
        // otherwise, and a test that closes it has to set the pointer to null.
        window = new TfrmCalcDv;
        window->show();
    }
    void TearDown() override { delete window; }
    void type(const QString &digits)
    {
        // The field is emptied first, since typed keys would be added to the digits already there.
        // Emptying and typing both count as changes, so a result on show is hidden by this helper.
        window->edtNumero->clear();
        QTest::keyClicks(window->edtNumero, digits);
    }
    int panelHeight() const { return window->pnlResultado->height(); }

    kvx::MessageRecorder messages;
    TfrmCalcDv *window = nullptr;
};

TEST_F(CalcDvWindow, StartsOnCnpjWithoutResult)
{
    EXPECT_EQ(window->cbxTipo->currentText(), u"CNPJ"_s);
    EXPECT_EQ(window->edtNumero->maxLength(), 12);
    EXPECT_FALSE(window->isResultShown());
    // FullHeight includes the result panel, so without a result the window is shorter by exactly
    // that panel.
    EXPECT_EQ(window->height(), TfrmCalcDv::FullHeight - panelHeight());
    EXPECT_EQ(window->titleBar->title(), u"Cálculo de Dígito Verificador"_s);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(CalcDvWindow, GrowsAndShrinksWhereItStands)
{
    window->move(300, 200);
    type(u"112223330001"_s);
    window->calculate();
    ASSERT_TRUE(window->isResultShown());
    EXPECT_EQ(window->height(), TfrmCalcDv::FullHeight);
    EXPECT_EQ(window->pos(), QPoint(300, 200));
    // Any change of the number makes the shown result out of date, so the panel goes and the
    // window shrinks, with its top left corner where it was.
    type(u"1"_s);
    EXPECT_FALSE(window->isResultShown());
    EXPECT_EQ(window->height(), TfrmCalcDv::FullHeight - panelHeight());
    EXPECT_EQ(window->pos(), QPoint(300, 200));
}

TEST_F(CalcDvWindow, EscCloses)
{
    // The QPointer turns null when the window is destroyed, so it can be asked after the window
    // has gone, which the plain pointer of the fixture cannot.
    QPointer<TfrmCalcDv> shown = window;
    window->edtNumero->setFocus();
    QTest::keyClick(window->edtNumero, Qt::Key_Escape);
    EXPECT_FALSE(shown && shown->isVisible());
    // Deferred deletion waits for an event loop, and none is running here, so the pending
    // deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull()) << "freed when closed";
    // Without this, TearDown would delete the freed window a second time; deleting a null pointer
    // does nothing.
    window = nullptr;
}

TEST_F(CalcDvWindow, OnlyDigitsAreTyped)
{
    // The letter, the hyphen and the blank are dropped one by one, and the digits around them
    // still arrive in their order.
    type(u"12a3-4 5"_s);
    EXPECT_EQ(window->edtNumero->text(), u"12345"_s);
}

TEST_F(CalcDvWindow, CalculatesAndCarriesTheNumber)
{
    window->setKind(TTipo::CEI);
    EXPECT_EQ(window->edtNumero->maxLength(), 11);
    // Ten digits, one short of what a CEI needs, so calculate shows the message and no result.
    type(u"1112223334"_s);
    window->calculate();
    EXPECT_EQ(messages.texts(), QStringList{u"Para cálculo de CEI deve ser informado 11 dígitos."_s});
    EXPECT_FALSE(window->isResultShown());

    type(u"11122233346"_s);
    window->calculate();
    ASSERT_TRUE(window->isResultShown());
    // A CEI has one check digit: the 11 digits typed give a value of 12.
    EXPECT_EQ(window->medResultado->Value().size(), 12);
    EXPECT_EQ(window->height(), TfrmCalcDv::FullHeight);

    // The edit's value, the digits: what a click into the registration's number editors takes
    // from the clipboard (a masked text would be refused there, and the clipboard emptied).
    window->transport();
    EXPECT_EQ(QApplication::clipboard()->text(), window->medResultado->Value());
    EXPECT_TRUE(qor::TextoNumericoColavel(QApplication::clipboard()->text())) << "pasted by a click";
    // Carrying the number hides the result and changes the pointer until the next click, even one
    // inside this same window.
    EXPECT_FALSE(window->isResultShown());
    EXPECT_TRUE(TransportPointer::isShown());
    QTest::mouseClick(window->edtNumero, Qt::LeftButton);
    EXPECT_FALSE(TransportPointer::isShown()) << "the next click puts the pointer back";
}

TEST_F(CalcDvWindow, ChangingTheKindEmptiesBothFields)
{
    type(u"112223330001"_s);
    window->calculate();
    ASSERT_TRUE(window->isResultShown());
    // The check digits are 8 and 1. The weighted sum of the 12 digits is 102, which leaves 3 when
    // divided by 11, and 11 - 3 = 8. With the 8 appended the sum is 120, which leaves 10, and 11 -
    // 10 = 1.
    EXPECT_EQ(window->medResultado->Value(), u"11222333000181"_s);
    // Choosing the kind through the combo box takes the path of a user's choice. Both fields have
    // to be emptied, as a number typed for a CNPJ means nothing as a CPF, whose length without
    // check digits is 9.
    window->cbxTipo->setCurrentIndex(CalcDvRules::indexOf(TTipo::CPF));
    EXPECT_FALSE(window->isResultShown());
    EXPECT_TRUE(window->edtNumero->text().isEmpty());
    EXPECT_TRUE(window->medResultado->Value().isEmpty());
    EXPECT_EQ(window->edtNumero->maxLength(), 9);
    EXPECT_EQ(window->medResultado->TpMatricula(), TTipo::CPF);

    // An empty input calculates nothing and says nothing.
    window->calculate();
    EXPECT_TRUE(messages.texts().isEmpty());
}

// ---------------------------------------------------------------- calculator

TEST(CalculatorWindow, TakesTheKeysWhenShownAndEscCloses)
{
    QWidget behind;
    behind.show();
    behind.activateWindow();
    double kept = 0;
    // The callback stores the value in kept through a reference, so kept has to outlive the
    // calculator.
    QPointer<TfrmCalculadora> calc = new TfrmCalculadora(0, [&](double v) { kept = v; }, &behind);
    calc->show();
    // Keyboard focus is given only to the active window, and activation may come later than show,
    // so the test waits for it before asking which widget has the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(calc));
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->window(), calc.data());
    // The keys go to whichever widget holds the focus, so the test does not depend on the child
    // that the calculator chooses for it.
    QTest::keyClicks(focus, u"7*6="_s);
    EXPECT_EQ(calc->edtVisor->text(), u"42"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C);
    EXPECT_EQ(calc->edtVisor->text(), u"0"_s) << "C clears, as the keypad's C";
    QTest::keyClicks(QApplication::focusWidget(), u"5"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The calculator may be gone already or only hidden, so the pointer is checked before the
    // window is asked.
    EXPECT_FALSE(calc && calc->isVisible());
    EXPECT_EQ(kept, 5) << "closing with Esc keeps the value too";
    // Lets the closed calculator go now, while kept and the window behind it still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(CalculatorWindow, KeepsItsValueForTheNextOpening)
{
    double kept = 12.5;
    auto *calc = new TfrmCalculadora(kept, [&](double v) { kept = v; });
    calc->show();
    // The display uses a decimal comma: 12.5 is shown as 12,5, and after doubling, the whole
    // number 25 is shown without one.
    EXPECT_EQ(calc->edtVisor->text(), u"12,5"_s);
    QTest::keyClicks(calc, u"*2="_s);
    EXPECT_EQ(calc->edtVisor->text(), u"25"_s);
    calc->transport();
    EXPECT_EQ(QApplication::clipboard()->text(), u"25"_s);
    calc->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The value arrives through the callback once the window has closed. The second calculator is
    // then started from kept, just as the next opening would be.
    EXPECT_EQ(kept, 25);

    auto *again = new TfrmCalculadora(kept, [&](double v) { kept = v; });
    again->show();
    EXPECT_EQ(again->edtVisor->text(), u"25"_s);
    again->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---------------------------------------------------------------- about box and start-up picture

TEST(AboutBox, VersionAndScrollingText)
{
    TfrmSobre about;
    about.setVersion(u"5.0.1.7"_s);
    EXPECT_EQ(about.lblVersao->text(), u"Versão 5.0.1.7"_s);
    const QStringList lines = TfrmSobre::scrollingLines();
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines.first(), u"O VireoPref é uma ferramenta que está sendo oferecida a todas Prefeituras"_s);
    EXPECT_TRUE(lines.at(3).isEmpty());
    EXPECT_EQ(lines.last(), u"    -Possibilitar melhor Planejamento urbano do Município."_s);
    EXPECT_EQ(about.lblTexto->text(), lines.join(u'\n'));

    // The timer fires inside the event loop of exec, the only place where the test can act while
    // the dialog is open. A y smaller than the panel's height means that the top of the text is
    // above the panel's lower edge. The click on the version then closes the box; without it exec
    // would not return.
    QTimer::singleShot(200, &about, [&] {
        const int y = about.lblTexto->y();
        EXPECT_LT(y, about.pnlTexto->height()) << "the text moves up";
        QTest::mouseClick(about.lblVersao, Qt::LeftButton);
    });
    EXPECT_EQ(about.exec(), QDialog::Accepted);
}

namespace {

// Stands in for the system's printers for as long as it exists: the constructor installs it and
// the destructor takes it out again, so that no pointer to a dead object stays behind. Declare it
// before the splash window, which is then destroyed first. Its answer is the same for every
// printer name.
class FakePrinters : public domain::VireoLib::PrinterStatus
{
public:
    explicit FakePrinters(bool online) : m_online(online) { domain::VireoLib::setPrinterStatus(this); }
    ~FakePrinters() override { domain::VireoLib::setPrinterStatus(nullptr); }
    QString currentPrinter() const override { return u"Escritorio"_s; }
    bool canQuery(const QString &) const override { return m_online; }

private:
    bool m_online;
};

} // namespace

TEST(StartupPicture, ClosesItselfWhenThePrinterAnswers)
{
    FakePrinters printers(true);
    TfrmSplash splash;
    EXPECT_EQ(splash.text(), u"Aguarde.\r\nVerificando impressoras..."_s);
    // If the window does not close by itself, the watchdog rejects it after 5 seconds. The test
    // then fails on the result instead of hanging in exec.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &splash, &QDialog::reject);
    watchdog.start(5000);
    EXPECT_EQ(splash.exec(), QDialog::Accepted);
    EXPECT_TRUE(splash.printerChecked());
}

TEST(StartupPicture, WaitsForTheUserWhenThePrinterIsOffline)
{
    FakePrinters printers(false);
    // Each key gets a new window, since the first one is closed by its answer. Escape has to give
    // Accepted as well, although a QDialog by itself rejects on that key.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        TfrmSplash splash;
        EXPECT_EQ(splash.windowTitle(), StartupRules::applicationTitle()) << "found by its title";
        // By 300 ms the printer has been asked and the waiting text replaced. The key is sent only
        // after the window is seen to be still open, so closing is the key's doing.
        QTimer::singleShot(300, &splash, [&] {
            EXPECT_EQ(splash.text(),
                      u"A Impressora padrão está desconectada ou não foi possível estabelecer comunicação."_s);
            EXPECT_TRUE(splash.isVisible()) << "it stays until the user answers";
            QTest::keyClick(&splash, key);
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &splash, &QDialog::reject);
        watchdog.start(5000);
        EXPECT_EQ(splash.exec(), QDialog::Accepted) << key;
    }
}

TEST(StartupPicture, ShapedLikeItsMask)
{
    TfrmSplash splash;
    const QImage mask = HostImages::splashMask();
    EXPECT_EQ(splash.size(), mask.size());
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(splash.HotForm->outline().contains(QPoint(0, 0))) << "the white corner is cut away";
    EXPECT_TRUE(splash.HotForm->outline().contains(QPoint(mask.width() / 2, mask.height() / 2)));
    ASSERT_FALSE(splash.HotForm->HotSpots.isEmpty());
    const QPoint hot = splash.HotForm->HotSpots.first().Area.center();
    // spotAt gives the index of the hot spot under a point, so 0 is the first one, and -1 means
    // that the point lies in none, as here near the right edge.
    EXPECT_EQ(splash.HotForm->spotAt(hot), 0);
    EXPECT_EQ(splash.HotForm->spotAt(QPoint(mask.width() - 30, mask.height() / 2)), -1);
}

TEST(StartupPicture, AnEntirelyWhiteMaskShowsNothingButStillCloses)
{
    FakePrinters printers(false);
    TfrmSplash splash;
    // White is the colour that gets cut away, so a mask with nothing else leaves an empty outline.
    // It replaces the splash's own mask, and apply works the shape out again.
    QImage white(200, 100, QImage::Format_RGB32);
    white.fill(Qt::white);
    splash.HotForm->MaskForm = white;
    splash.HotForm->apply();
    EXPECT_TRUE(splash.HotForm->outline().isEmpty());
    EXPECT_FALSE(splash.mask().contains(QPoint(10, 10)));
    // Key_Enter is the key of the numeric keypad, which Qt tells apart from Key_Return. It has to
    // close the window even when nothing of it can be seen.
    QTimer::singleShot(300, &splash, [&] { QTest::keyClick(&splash, Qt::Key_Enter); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &splash, &QDialog::reject);
    watchdog.start(5000);
    EXPECT_EQ(splash.exec(), QDialog::Accepted);
}

namespace {

// How many pixels of column x between rows from and to are neither of two colours: the
// width of the blur across an edge.
int blurredPixels(const QImage &image, int x, int from, int to, QColor above, QColor below)
{
    // Two colours count as the same when their channel differences add up to less than 24, which
    // allows for a gradient. From (60, 120, 60), the colour (70, 125, 65) is 20 away and near;
    // (70, 130, 70) is 30 away and not.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
    };
    int blurred = 0;
    for (int y = from; y < to; ++y) {
        const QColor c = image.pixelColor(x, y);
        // A pixel counts only when it is near neither colour, so a hard edge gives 0 and an edge
        // that falls inside a pixel gives 1.
        blurred += !near(c, above) && !near(c, below);
    }
    return blurred;
}

} // namespace

TEST(ProductPicture, SharpAtTheWindowsSizeAndPixelDensity)
{
    const QColor ground(60, 120, 60);
    // The sizes cover the picture's own 360 x 220, a wider window, and screens with 1.5 and 2
    // device pixels to each logical one. At 1366 x 768 with a ratio of 2 the image has to be 2732
    // x 1536.
    const struct
    {
        QSize size;
        qreal ratio;
    } cases[] = {{{360, 220}, 1}, {{1366, 768}, 1}, {{1366, 768}, 2}, {{1920, 1080}, 1.5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << "@" << c.ratio);
        const QImage image = ProductPicture::render(c.size, c.ratio);
        ASSERT_EQ(image.size(), c.size * c.ratio) << "drawn in device pixels, not scaled up";
        // The ground's edge beside the town, one device pixel wide at most.
        const qreal scale = std::min(c.size.width() / 360.0, c.size.height() / 220.0);
        const int edge = qRound((c.size.height() - 30 * scale) * c.ratio);
        // The sky is sampled close to the edge, because its gradient would make a colour from
        // further up too different to compare with.
        const QColor sky = image.pixelColor(2, edge - 4);
        EXPECT_EQ(image.pixelColor(2, edge + 4), ground);
        EXPECT_LE(blurredPixels(image, 2, edge - 10, edge + 10, sky, ground), 1);
    }
    // The main window's page draws it at its own size.
    TStretchedPicture page;
    page.resize(1000, 600);
    const QImage shot = page.grab().toImage();
    // At 1000 x 600 the scale is 2.727 and the ground about 82 rows high, so row 598 lies in it,
    // while rows 20 and 400 are both sky.
    EXPECT_EQ(shot.pixelColor(2, 598), ground);
    EXPECT_NE(shot.pixelColor(500, 20), shot.pixelColor(500, 400)) << "the sky's gradient";
}

// ---------------------------------------------------------------- user window

namespace {

// A register database with ADMIN (level 3) and two more users, registered as the
// application's database, and the user window over it as ADMIN sees it.
class UserWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = domain::CriaBanco(vireo::test::newDatabaseParams(dir), u"ADMIN"_s, u"segredo"_s);
        for (const QString &login : {u"BRUNO"_s, u"CARLA"_s})
            db.executeCommitted(u"INSERT INTO USUARIOS (ID_USUARIO, TX_NOME, CS_ACESSO, ID_PASS) VALUES (?, ?, 2, ?)"_s,
                                {login, u"Usuário "_s + login, UserAccounts::storedPassword(u"x"_s)});
        // Registered before the window is made, because the window works on the application's
        // database and is not handed one.
        db::Session::registerDatabase(db);
        window = new TfrmCadUser(u"ADMIN"_s, u"inicio"_s);
        window->activateWindow();
        window->show();
    }
    void TearDown() override
    {
        // The window goes before its database is unregistered. If a test has closed it, the
        // QPointer is null by now and the delete does nothing.
        delete window;
        db::Session::unregisterDatabase(db);
    }
    QString current() const { return window->queUsuarios->fieldByName(u"ID_USUARIO"_s)->asString(); }
    // A failed ASSERT_TRUE leaves only this helper: the test that called it goes on, with the
    // window still on the earlier user.
    void select(const QString &login) { ASSERT_TRUE(window->queUsuarios->locate(u"ID_USUARIO"_s, login)); }
    // Leaves the new record in editing, so that the caller can choose a level before it confirms
    // or cancels.
    void typeNewUser(const QString &login, const QString &name)
    {
        window->Incluir();
        QTest::keyClicks(window->edtUsuario, login);
        QTest::keyClicks(window->edtNome, name);
    }

    vireo::test::TempDir dir;
    db::Database db;
    kvx::MessageRecorder messages;
    QPointer<TfrmCadUser> window;
};

} // namespace

TEST_F(UserWindow, ANewUserGetsTheInitialPassword)
{
    EXPECT_TRUE(window->actIncui->isEnabled());
    EXPECT_FALSE(window->edtUsuario->isEnabled()) << "the login is typed only for a new user";
    typeNewUser(u"dora"_s, u"Dora Lima"_s);
    // Brings the enabled states up to date before they are read. While a record is being edited,
    // the grid is disabled as well, so the user cannot move to another row.
    window->updateActions();
    EXPECT_FALSE(window->actIncui->isEnabled());
    EXPECT_TRUE(window->actConfirma->isEnabled());
    EXPECT_FALSE(window->grdUsuarios->isEnabled());
    // A new user starts at level 1, and the buttons count from 0: button(0) stands for level 1 and
    // button(2) for level 3.
    EXPECT_EQ(window->queUsuarios->fieldByName(u"CS_ACESSO"_s)->asInteger(), 1);
    EXPECT_TRUE(window->rgpAcesso->button(0)->isChecked());

    window->Confirmar();
    EXPECT_EQ(messages.texts(), QStringList{UserWindowRules::insertedMessage(u"inicio"_s)});
    EXPECT_EQ(current(), u"DORA"_s) << "the grid is on the new user";
    // Read from the database and not from the window, to show what was really posted. The login
    // typed as dora is stored in capitals, and the date of change is today at midnight, with no
    // time of day.
    const auto rows = db.queryAll(u"SELECT ID_PASS, CS_ACESSO, DT_ATUALIZACAO, TX_NOME FROM USUARIOS WHERE ID_USUARIO = 'DORA'"_s);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(domain::PasswordHash::verify(rows[0][0].toString(), u"inicio"_s));
    EXPECT_EQ(rows[0][1].toInt(), 1);
    EXPECT_EQ(rows[0][2].toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_EQ(rows[0][3].toString(), u"Dora Lima"_s);

    messages.clear();
    // The stored password is also tried through the login itself, which gives the new user's
    // level.
    EXPECT_EQ(UserAccounts(db).CheckLogin(u"DORA"_s, u"inicio"_s), 1);
}

TEST_F(UserWindow, EscUndoesTheFieldThenClosesTheWindowAndItsEdit)
{
    select(u"BRUNO"_s);
    window->edtNome->setFocus();
    window->edtNome->selectAll();
    QTest::keyClicks(window->edtNome, u"Outro Nome"_s);
    // The first Esc belongs to the field and brings its old text back; only the second, with
    // nothing left to undo there, closes the window.
    QTest::keyClick(window->edtNome, Qt::Key_Escape);
    ASSERT_TRUE(window && window->isVisible()) << "the first Esc restores the field";
    EXPECT_EQ(window->edtNome->text(), u"Usuário BRUNO"_s);
    QTest::keyClick(window->edtNome, Qt::Key_Escape);
    EXPECT_FALSE(window && window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    // The name in the database is the one from SetUp, so closing did not post the edit that was
    // open.
    EXPECT_EQ(db.scalar(u"SELECT TX_NOME FROM USUARIOS WHERE ID_USUARIO = 'BRUNO'"_s).toString(), u"Usuário BRUNO"_s);
}

TEST_F(UserWindow, TheLevelChosenBeforeConfirmingIsKept)
{
    typeNewUser(u"EDU"_s, u"Eduardo"_s);
    // The choice is made after the new record got its default level of 1, so a 3 in the database
    // shows that confirming does not put the default back.
    QTest::mouseClick(window->rgpAcesso->button(2), Qt::LeftButton);
    window->Confirmar();
    EXPECT_EQ(db.scalar(u"SELECT CS_ACESSO FROM USUARIOS WHERE ID_USUARIO = 'EDU'"_s).toInt(), 3);
}

TEST_F(UserWindow, EditingAUserLeavesThePasswordAlone)
{
    // The stored text is compared as a whole. Hashing the same password again could give another
    // text, and replacing it by the initial one would lock the user out of his own.
    const QString before = db.scalar(u"SELECT ID_PASS FROM USUARIOS WHERE ID_USUARIO = 'BRUNO'"_s).toString();
    select(u"BRUNO"_s);
    window->edtNome->setFocus();
    window->edtNome->selectAll();
    QTest::keyClicks(window->edtNome, u"Bruno Souza"_s);
    window->Confirmar();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();
    const auto row = db.queryAll(u"SELECT ID_PASS, TX_NOME FROM USUARIOS WHERE ID_USUARIO = 'BRUNO'"_s).at(0);
    EXPECT_EQ(row[0].toString(), before);
    EXPECT_EQ(row[1].toString(), u"Bruno Souza"_s);
}

TEST_F(UserWindow, EmptyAndDuplicateLoginsAreRefused)
{
    typeNewUser(QString(), u"Sem login"_s);
    window->Confirmar();
    EXPECT_EQ(messages.texts(), QStringList{u"A identificação do usuário deve ser informada."_s});
    messages.clear();

    // The refusal left the new record open with its name in place, so only the login has to be
    // typed. In lower case it must still be found equal to CARLA.
    QTest::keyClicks(window->edtUsuario, u"carla"_s);
    window->Confirmar();
    EXPECT_EQ(messages.texts(), QStringList{u"Usuário já cadastrado."_s});
    EXPECT_TRUE(window->queUsuarios->isEditing()) << "nothing was posted";
    messages.clear();

    // Leaving the field says the same.
    EXPECT_FALSE(window->SairDoUsuario());
    EXPECT_EQ(messages.texts(), QStringList{u"Usuário já cadastrado."_s});

    window->Cancelar();
    EXPECT_FALSE(window->queUsuarios->isEditing());
    // The three are ADMIN, BRUNO and CARLA: the cancelled record left nothing behind.
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM USUARIOS"_s).toInt(), 3);
}

TEST_F(UserWindow, DeletingLeavesTheFocusOnTheNextUser)
{
    select(u"BRUNO"_s);
    // The answer has to be queued before Excluir, which asks its question and carries on with the
    // reply within the same call.
    messages.answerNext(kvx::mrYes);
    window->Excluir();
    EXPECT_EQ(messages.texts(), QStringList{u"Confirma a exclusão do registro?"_s});
    EXPECT_EQ(current(), u"CARLA"_s);
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM USUARIOS WHERE ID_USUARIO = 'BRUNO'"_s).toInt(), 0);

    // The last row: the previous one takes its place; "no" deletes nothing.
    select(u"CARLA"_s);
    // Answering no comes first, while CARLA is still there to be kept: two users remain. The yes
    // that follows deletes her, and with no row after hers the selection falls back to ADMIN.
    messages.answerNext(kvx::mrNo);
    window->Excluir();
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM USUARIOS"_s).toInt(), 2);
    messages.answerNext(kvx::mrYes);
    window->Excluir();
    EXPECT_EQ(current(), u"ADMIN"_s);
}

TEST_F(UserWindow, DeletingInASortedGridFocusesTheNextUserShown)
{
    // In descending order ADMIN follows BRUNO, while in the order of the logins it would be CARLA.
    // The next user is therefore taken from the rows as shown.
    window->grdUsuarios->setSortColumns({{u"ID_USUARIO"_s, Qt::DescendingOrder}});
    window->grdUsuarios->rearrange();
    select(u"BRUNO"_s);
    messages.answerNext(kvx::mrYes);
    window->Excluir();
    EXPECT_EQ(current(), u"ADMIN"_s) << "shown as CARLA, BRUNO, ADMIN";
}

TEST_F(UserWindow, NeitherOneselfNorTheLastUser)
{
    select(u"ADMIN"_s);
    // No answer is queued, because the refusal comes before the question: the message about
    // oneself is the only one recorded.
    window->Excluir();
    EXPECT_EQ(messages.texts(), QStringList{u"Você não pode se excluir do Sistema"_s});

    // The rows are deleted behind the window's back, so the query is closed and opened again to
    // see them gone. BRUNO is left because he is not the user logged in; with ADMIN left, the rule
    // about oneself would hide the one about the last user.
    db.executeCommitted(u"DELETE FROM USUARIOS WHERE ID_USUARIO <> 'BRUNO'"_s);
    window->queUsuarios->close();
    window->queUsuarios->open();
    messages.clear();
    window->Excluir();
    EXPECT_EQ(messages.texts(), QStringList{u"Deve existir pelo menos 1 usuário no Sistema"_s});
    EXPECT_EQ(db.scalar(u"SELECT COUNT(*) FROM USUARIOS"_s).toInt(), 1);
}

// A register keeps someone who can maintain users: the only administrator cannot be given a
// lower level; once another user has level 3, he can.
TEST_F(UserWindow, TheOnlyAdministratorKeepsHisLevel)
{
    // Reads the level from the database, so a choice that is only shown in the window does not
    // count.
    const auto nivel = [this](const QString &login) {
        return db.scalar(u"SELECT CS_ACESSO FROM USUARIOS WHERE ID_USUARIO = ?"_s, {login}).toInt();
    };
    // The button is the level less one: daNivel(login, 0) asks for level 1 and daNivel(login, 2)
    // for level 3.
    const auto daNivel = [this](const QString &login, int botao) {
        select(login);
        QTest::mouseClick(window->rgpAcesso->button(botao), Qt::LeftButton);
        window->Confirmar();
    };
    daNivel(u"ADMIN"_s, 0);
    EXPECT_EQ(messages.texts(), QStringList{UserWindowRules::lastAdministratorMessage()});
    EXPECT_EQ(nivel(u"ADMIN"_s), 3);
    EXPECT_TRUE(window->queUsuarios->isEditing()) << "the clerk can choose again or cancel";
    window->Cancelar();
    messages.clear();

    // The order matters: CARLA has to be an administrator in the database before ADMIN may step
    // down to level 2.
    daNivel(u"CARLA"_s, 2);
    daNivel(u"ADMIN"_s, 1);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.summary().toStdString();
    EXPECT_EQ(nivel(u"CARLA"_s), 3);
    EXPECT_EQ(nivel(u"ADMIN"_s), 2);
}

TEST_F(UserWindow, GridColumnsAndTexts)
{
    // The password column is not among those shown, though the table holds it.
    EXPECT_EQ(window->grdUsuarios->visibleColumns(),
              (QStringList{u"ID_USUARIO"_s, u"TX_NOME"_s, u"TX_EMAIL"_s, u"CS_ACESSO"_s, u"DT_ATUALIZACAO"_s}));
    EXPECT_EQ(window->grdUsuarios->groupPanelText(), u"Arraste o cabeçalho de uma coluna para agrupar por esta coluna."_s);
    EXPECT_EQ(window->queUsuarios->fieldByName(u"DT_ATUALIZACAO"_s)->displayLabel(), u"Dt. Atualização"_s);
    EXPECT_EQ(window->titleBar->title(), u"Cadastramento de Usuários do Sistema"_s);
    EXPECT_TRUE(window->rgpAcesso->toolTip().startsWith(u"Níveis de Acesso:\n1 - Consulta"_s));
}

// The tool windows are centred before the window system maps them: one moved from its own
// show event keeps a stale position under some window managers, and its drop-downs open at
// the screen's corner.
TEST_F(UserWindow, ToolWindowsAreCentredBeforeTheyAreShown)
{
    // An event filter sees the Show event before the widget handles it, so the geometry kept here
    // is the one from before the window's own show code could move it. Returning false passes the
    // event on.
    struct Placed : QObject
    {
        QRect atShow;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Show)
                atShow = static_cast<QWidget *>(o)->frameGeometry();
            return false;
        }
    };
    // The windows are made by functions so that each one exists only during its own turn. The user
    // window needs the database registered by the fixture, which is why a test about both windows
    // uses UserWindow.
    const std::vector<std::pair<const char *, std::function<QWidget *()>>> windows{
        {"check digits", [] { return new TfrmCalcDv; }},
        {"users", [] { return new TfrmCadUser(u"ADMIN"_s, u"inicio"_s); }},
    };
    for (const auto &[name, make] : windows) {
        SCOPED_TRACE(name);
        std::unique_ptr<QWidget> w(make());
        Placed placed;
        w->installEventFilter(&placed);
        w->show();
        ASSERT_FALSE(placed.atShow.isNull());
        // The expected place is worked out with the size the window had at that moment, centred in
        // the part of the screen that the desktop leaves free.
        QRect centred(QPoint(), placed.atShow.size());
        centred.moveCenter(w->screen()->availableGeometry().center());
        EXPECT_EQ(placed.atShow.topLeft(), centred.topLeft());
    }
}

// The small windows as the README shows them (white titles on the navy bars); with
// VIREO_SCREENSHOT_DIR set they are written there.
TEST(BorderlessWindows, Pictures)
{
    TfrmLogin login;
    login.setRetypeVisible(false);
    login.show();
    QTest::keyClicks(login.edtUsuario, u"maria"_s);
    TfrmCalcDv dv;
    dv.show();
    QTest::keyClicks(dv.edtNumero, u"112223330001"_s);
    dv.calculate();
    TfrmCalculadora calc(1234.5, {});
    calc.show();
    // Empty when the variable is not set. The windows are then still drawn and their sizes
    // compared, but no file is written.
    const QString dir = qEnvironmentVariable("VIREO_SCREENSHOT_DIR");
    for (const auto &[window, file] : {std::pair<QWidget *, const char *>{&login, "login.png"},
                                       {&dv, "calculo-dv.png"}, {&calc, "calculadora.png"}}) {
        // Pending layout and paint events are handled before the picture is taken, so that it
        // shows the window in its final state.
        QCoreApplication::processEvents();
        const QImage shot = window->grab().toImage();
        ASSERT_EQ(shot.size(), window->size()) << file;
        if (!dir.isEmpty()) {
            EXPECT_TRUE(shot.save(dir + u'/' + QString::fromLatin1(file), "PNG"));
        }
    }
}

/*
 * Drives the masked number and competence edits with real key and focus events, then tries
 * clipboard pastes into several kinds of widget. The edit tests share a window fixture: they type,
 * move the focus to a second edit, and check the text, value and message that leaving produces.
 * Competence tests also pin today's date so that their results do not depend on the day they run.
 * The clipboard tests check both what the target shows and whether the clipboard was emptied.
 */
#include "qor/CapturaClipBoard.h"
#include "qor/CompetenciaEdit.h"
#include "qor/MatriculaEdit.h"
#include "qor/PasteTarget.h"

#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace qor;

namespace {

// A window with the edit under test and a second edit to move the focus to.
template<typename Edit>
class EditWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        edit = new Edit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        // A widget has focus only in the active window, so the window must be shown and active
        // before the focus checks mean anything.
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(edit->hasFocus());
        // Typing has to begin at the first mask position wherever gaining focus put the cursor.
        edit->setCursorPosition(0);
    }

    void type(const QString &keys) { QTest::keyClicks(edit, keys); }

    void leave()
    {
        // The focus really moves here, so the edit gets a FocusOut whose reason is Tab, unlike the
        // window-switch reason tested further down.
        other->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(other->hasFocus());
    }

    // Parent of both edits, which it deletes when the fixture is destroyed.
    QWidget window;
    Edit *edit = nullptr;
    QLineEdit *other = nullptr;
};

using MatriculaEditTest = EditWindow<TMatriculaEdit>;
using CompetenciaEditTest = EditWindow<TCompetenciaEdit>;

TEST_F(MatriculaEditTest, TypedDigitsFillTheMaskAndAValidNumberLeavesNoMessage)
{
    QSignalSpy exited(edit, &TMatriculaEdit::exited);
    // The letter and the slash are dropped by the mask; the 14 digits that remain end in the right
    // check digits, 81.
    type(u"11a222333/000181"_s);
    EXPECT_EQ(edit->displayText(), u"11.222.333/0001-81"_s);
    EXPECT_EQ(edit->Value(), u"11222333000181"_s);
    leave();
    EXPECT_EQ(exited.count(), 1);
    EXPECT_EQ(edit->Mensagem(), QString());
}

TEST_F(MatriculaEditTest, LeavingWithAnInvalidNumberKeepsTheMessageAndTheValue)
{
    type(u"11222333000182"_s);
    leave();
    EXPECT_EQ(edit->Mensagem(), u"DV do CNPJ inválido."_s);
    EXPECT_EQ(edit->Value(), u"11222333000182"_s);
    // Fixing it and leaving again clears the message.
    edit->setFocus(Qt::OtherFocusReason);
    edit->setCursorPosition(edit->displayText().size());
    // Backspace takes off the final 2 and the 1 typed next turns the check digits 82 into 81,
    // which is valid.
    QTest::keyClick(edit, Qt::Key_Backspace);
    type(u"1"_s);
    leave();
    EXPECT_EQ(edit->Mensagem(), QString());
}

TEST_F(MatriculaEditTest, APartNumberHasNoValueAndALengthMessage)
{
    type(u"1122233"_s);
    // Seven of 14 digits are no number at all, so Value is empty, whereas a complete number with
    // wrong check digits is still returned.
    EXPECT_EQ(edit->Value(), QString());
    leave();
    EXPECT_EQ(edit->Mensagem(), u"CNPJ deve ter 14 caracteres."_s);
}

TEST_F(MatriculaEditTest, AHoleIsNotClosedUpIntoAnotherNumber)
{
    type(u"11222333000181"_s);
    edit->setCursorPosition(0);
    // Delete leaves a blank in the first place and the other digits stay put. Closing the gap
    // would shift them into a different number.
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->displayText(), u" 1.222.333/0001-81"_s);
    EXPECT_EQ(edit->Value(), QString());
    leave();
    EXPECT_EQ(edit->Mensagem(), u"CNPJ deve ter 14 caracteres."_s);
}

TEST_F(MatriculaEditTest, EmptyIsValid)
{
    // Leaving an empty edit still emits exited once, with no message.
    QSignalSpy exited(edit, &TMatriculaEdit::exited);
    leave();
    EXPECT_EQ(exited.count(), 1);
    EXPECT_EQ(edit->Mensagem(), QString());
    EXPECT_EQ(edit->Value(), QString());
}

// Runs each kind through the same edit. Two refused numbers have correct check digits, so other
// rules must catch them: the CPF repeats one digit throughout, and the CNPJ has branch 0000, for
// which 09 is the right ending.
TEST_F(MatriculaEditTest, TheKindSetsMaskAndRules)
{
    struct Case
    {
        TTipo tipo;
        const char16_t *digitos;
        const char16_t *mostrado;
        const char16_t *mensagem;
    } cases[] = {
        {TTipo::CPF, u"11144477735", u"111.444.777-35", u""},
        {TTipo::CPF, u"11111111111", u"111.111.111-11", u"CPF Inválido."},
        {TTipo::CEI, u"300112345675", u"30.011.23456/75", u""},
        {TTipo::CEI, u"300012345674", u"30.001.23456/74", u"CEI inválido."},
        {TTipo::CNPJ, u"11222333000009", u"11.222.333/0000-09", u"Código da Filial do CNPJ inválido."},
    };
    for (const Case &c : cases) {
        edit->setTpMatricula(c.tipo);
        EXPECT_EQ(edit->TpMatricula(), c.tipo);
        // Text from the previous case must go before typing, and the focus must come back because
        // leave() moved it away.
        edit->clear();
        edit->setFocus(Qt::OtherFocusReason);
        edit->setCursorPosition(0);
        type(QString::fromUtf16(c.digitos));
        EXPECT_EQ(edit->displayText(), QString::fromUtf16(c.mostrado));
        leave();
        EXPECT_EQ(edit->Mensagem(), QString::fromUtf16(c.mensagem)) << QString::fromUtf16(c.digitos).toStdString();
    }
}

TEST_F(MatriculaEditTest, ActivatingAnotherWindowIsNotLeaving)
{
    QSignalSpy exited(edit, &TMatriculaEdit::exited);
    // The event is sent by hand with the window-switch reason, so the focus itself does not move
    // and only the edit's reaction to that reason is tested.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(edit, &away);
    EXPECT_EQ(exited.count(), 0);
}

TEST_F(MatriculaEditTest, SetValueShowsDigitsOnly)
{
    edit->setTpMatricula(TTipo::CPF);
    // Punctuation is accepted on the way in, but Value gives back bare digits.
    edit->setValue(u"111.444.777-35"_s);
    EXPECT_EQ(edit->displayText(), u"111.444.777-35"_s);
    EXPECT_EQ(edit->Value(), u"11144477735"_s);
}

class CompetenciaEditToday : public CompetenciaEditTest
{
protected:
    void SetUp() override
    {
        CompetenciaEditTest::SetUp();
        // Fixes today as 15 June 2024, after the base SetUp has created the edit. The future-month
        // test relies on this date.
        edit->setRelogio([] { return QDate(2024, 6, 15); });
    }
};

TEST_F(CompetenciaEditToday, FourTypedDigitsBecomeAFourDigitYear)
{
    EXPECT_EQ(edit->TextoFormatado(), u"  /    "_s);
    QSignalSpy exited(edit, &TCompetenciaEdit::exited);
    // An unfinished year is reported as typed, 2, with blanks filling the mask. Expansion to four
    // digits waits until the edit is left: 99 then becomes 1999.
    type(u"032"_s);
    EXPECT_EQ(edit->Mes(), 3);
    EXPECT_EQ(edit->Ano(), 2);
    EXPECT_EQ(edit->TextoFormatado(), u"03/2   "_s);
    edit->setCursorPosition(0);
    edit->clear();
    type(u"0399"_s);
    leave();
    EXPECT_EQ(exited.count(), 1);
    EXPECT_EQ(edit->displayText(), u"03/1999"_s);
    EXPECT_EQ(edit->TextoFormatado(), u"03/1999"_s);
    EXPECT_EQ(edit->Ano(), 1999);
    // The key is year times 100 plus month: 1999 * 100 + 3.
    EXPECT_EQ(edit->Chave(), 199903);
    EXPECT_FALSE(edit->Invalido());
}

TEST_F(CompetenciaEditToday, TheMonthAfterTodayIsRefused)
{
    // July 2024 is one month past the fixed date. The refused text stays on show so it can be
    // corrected.
    type(u"072024"_s);
    leave();
    EXPECT_EQ(edit->Mensagem(), u"Competência posterior a data atual."_s);
    EXPECT_TRUE(edit->Invalido());
    EXPECT_EQ(edit->displayText(), u"07/2024"_s);
    edit->setFocus(Qt::OtherFocusReason);
    edit->setCursorPosition(1);
    // Typed at position 1, the 6 replaces the 7 and gives 06/2024; the current month itself is
    // allowed.
    type(u"6"_s);
    leave();
    EXPECT_FALSE(edit->Invalido());
}

TEST_F(CompetenciaEditToday, ABlankCountsAsZero)
{
    type(u"052005"_s);
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->displayText(), u" 5/2005"_s);
    leave();
    // Leaving fills the blank with a zero, so the month reads 05 and is valid.
    EXPECT_EQ(edit->displayText(), u"05/2005"_s);
    EXPECT_EQ(edit->Mes(), 5);
    EXPECT_EQ(edit->Mensagem(), QString());
}

TEST_F(CompetenciaEditToday, TwoDigitYears)
{
    edit->setYearDigits(TYearDigitsOptions::Two);
    // Lets month 13 through, which the text typed below needs.
    edit->setAllow13(true);
    edit->setCursorPosition(0);
    type(u"1305"_s);
    // The year is still the typed 5; leaving turns it into 2005 while the display keeps two
    // digits.
    EXPECT_EQ(edit->Ano(), 5);
    leave();
    EXPECT_EQ(edit->displayText(), u"13/05"_s);
    EXPECT_EQ(edit->Ano(), 2005);
    // With two-digit years the key uses the short year: 5 * 100 + 13, although Ano gives 2005.
    EXPECT_EQ(edit->Chave(), 513);
    EXPECT_EQ(edit->Mensagem(), QString());
    // Filling a blank rewrites the text; the full year must survive that.
    edit->setFocus(Qt::OtherFocusReason);
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->displayText(), u" 3/05"_s);
    leave();
    EXPECT_EQ(edit->displayText(), u"03/05"_s);
    EXPECT_EQ(edit->Ano(), 2005);
    EXPECT_EQ(edit->Chave(), 503);
}

TEST_F(CompetenciaEditToday, EmptyIsValidUnlessRequired)
{
    leave();
    EXPECT_FALSE(edit->Invalido());
    // The same empty edit, left a second time, now gets a message because the check runs again on
    // leaving.
    edit->setRequired(true);
    edit->setFocus(Qt::OtherFocusReason);
    leave();
    EXPECT_EQ(edit->Mensagem(), u"Competência deve ser informada."_s);
}

// Clipboard paste into numeric edits.
class CapturaClipBoardTest : public ::testing::Test
{
protected:
    // The clipboard is shared by the whole application, so each test starts with it empty and
    // leaves nothing for the next.
    void SetUp() override { QGuiApplication::clipboard()->clear(); }
    void TearDown() override { QGuiApplication::clipboard()->clear(); }

    static void copia(const QString &text) { QGuiApplication::clipboard()->setText(text); }
    static bool clipboardHasText()
    {
        // Null mime data and an empty string both count as no text.
        const QMimeData *d = QGuiApplication::clipboard()->mimeData();
        return d && d->hasText() && !d->text().isEmpty();
    }
};

// A label that is also a paste target. It records what it is handed, so a test can tell delivery
// through the interface from a change to the label's text.
struct Recebedor : QLabel, PasteTarget
{
    void colaSobreTudo(const QString &texto) override { recebido << texto; }
    QStringList recebido;
};

TEST_F(CapturaClipBoardTest, NumericTextReplacesTheWholeText)
{
    QLineEdit edit(u"999"_s);
    copia(u"1234,56"_s);
    CapturaClipBoard(&edit);
    EXPECT_EQ(edit.text(), u"1234,56"_s);
    EXPECT_FALSE(clipboardHasText());
}

TEST_F(CapturaClipBoardTest, OtherTextIsRefusedAndTheClipboardStillEmptied)
{
    // Refused are a thousands separator, a letter, a leading space and an empty string. The edit
    // must keep 999 each time.
    const char16_t *recusados[] = {u"1.234,56", u"12a", u" 12", u""};
    for (const char16_t *r : recusados) {
        QLineEdit edit(u"999"_s);
        copia(QString::fromUtf16(r));
        CapturaClipBoard(&edit);
        EXPECT_EQ(edit.text(), u"999"_s) << QString::fromUtf16(r).toStdString();
        EXPECT_FALSE(clipboardHasText());
    }
}

TEST_F(CapturaClipBoardTest, AClipboardWithoutTextIsLeftAlone)
{
    // The clipboard takes ownership of this object, so the test must not delete it.
    auto *data = new QMimeData;
    data->setData(u"application/x-vireo-teste"_s, QByteArray("x"));
    QGuiApplication::clipboard()->setMimeData(data);
    QLineEdit edit;
    CapturaClipBoard(&edit);
    ASSERT_NE(QGuiApplication::clipboard()->mimeData(), nullptr);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(u"application/x-vireo-teste"_s));
}

TEST_F(CapturaClipBoardTest, EditKinds)
{
    TMatriculaEdit matricula;
    copia(u"11222333000181"_s);
    CapturaClipBoard(&matricula);
    EXPECT_EQ(matricula.displayText(), u"11.222.333/0001-81"_s);

    QDoubleSpinBox moeda;
    // This locale reads the comma as the decimal separator, so 1234,56 becomes 1234.56.
    moeda.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The default maximum of a spin box is 99.99, too low for the pasted number.
    moeda.setRange(-1e9, 1e9);
    moeda.setDecimals(2);
    moeda.setValue(7);
    copia(u"1234,56"_s);
    CapturaClipBoard(&moeda);
    EXPECT_DOUBLE_EQ(moeda.value(), 1234.56);

    Recebedor alvo;
    copia(u"-15"_s);
    CapturaClipBoard(&alvo);
    // A leading minus counts as numeric, and the text arrives unchanged.
    EXPECT_EQ(alvo.recebido, QStringList{u"-15"_s});

    QLineEdit somenteLeitura(u"1"_s);
    somenteLeitura.setReadOnly(true);
    QLabel rotulo(u"1"_s);
    // Neither a read-only edit nor a plain label takes the text, yet the clipboard is emptied. The
    // casts give the list a single element type.
    for (QWidget *w : {static_cast<QWidget *>(&somenteLeitura), static_cast<QWidget *>(&rotulo)}) {
        copia(u"42"_s);
        CapturaClipBoard(w);
        EXPECT_FALSE(clipboardHasText());
    }
    EXPECT_EQ(somenteLeitura.text(), u"1"_s);
    EXPECT_EQ(rotulo.text(), u"1"_s);
}

} // namespace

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
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(edit->hasFocus());
        edit->setCursorPosition(0);
    }

    void type(const QString &keys) { QTest::keyClicks(edit, keys); }

    void leave()
    {
        other->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(other->hasFocus());
    }

    QWidget window;
    Edit *edit = nullptr;
    QLineEdit *other = nullptr;
};

using MatriculaEditTest = EditWindow<TMatriculaEdit>;
using CompetenciaEditTest = EditWindow<TCompetenciaEdit>;

TEST_F(MatriculaEditTest, TypedDigitsFillTheMaskAndAValidNumberLeavesNoMessage)
{
    QSignalSpy exited(edit, &TMatriculaEdit::exited);
    type(QStringLiteral("11a222333/000181"));
    EXPECT_EQ(edit->displayText(), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(edit->Value(), QStringLiteral("11222333000181"));
    leave();
    EXPECT_EQ(exited.count(), 1);
    EXPECT_EQ(edit->Mensagem(), QString());
}

TEST_F(MatriculaEditTest, LeavingWithAnInvalidNumberKeepsTheMessageAndTheValue)
{
    type(QStringLiteral("11222333000182"));
    leave();
    EXPECT_EQ(edit->Mensagem(), QStringLiteral("DV do CNPJ inválido."));
    EXPECT_EQ(edit->Value(), QStringLiteral("11222333000182"));
    // Fixing it and leaving again clears the message.
    edit->setFocus(Qt::OtherFocusReason);
    edit->setCursorPosition(edit->displayText().size());
    QTest::keyClick(edit, Qt::Key_Backspace);
    type(QStringLiteral("1"));
    leave();
    EXPECT_EQ(edit->Mensagem(), QString());
}

TEST_F(MatriculaEditTest, APartNumberHasNoValueAndALengthMessage)
{
    type(QStringLiteral("1122233"));
    EXPECT_EQ(edit->Value(), QString());
    leave();
    EXPECT_EQ(edit->Mensagem(), QStringLiteral("CNPJ deve ter 14 caracteres."));
}

TEST_F(MatriculaEditTest, AHoleIsNotClosedUpIntoAnotherNumber)
{
    type(QStringLiteral("11222333000181"));
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->displayText(), QStringLiteral(" 1.222.333/0001-81"));
    EXPECT_EQ(edit->Value(), QString());
    leave();
    EXPECT_EQ(edit->Mensagem(), QStringLiteral("CNPJ deve ter 14 caracteres."));
}

TEST_F(MatriculaEditTest, EmptyIsValid)
{
    QSignalSpy exited(edit, &TMatriculaEdit::exited);
    leave();
    EXPECT_EQ(exited.count(), 1);
    EXPECT_EQ(edit->Mensagem(), QString());
    EXPECT_EQ(edit->Value(), QString());
}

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
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(edit, &away);
    EXPECT_EQ(exited.count(), 0);
}

TEST_F(MatriculaEditTest, SetValueShowsDigitsOnly)
{
    edit->setTpMatricula(TTipo::CPF);
    edit->setValue(QStringLiteral("111.444.777-35"));
    EXPECT_EQ(edit->displayText(), QStringLiteral("111.444.777-35"));
    EXPECT_EQ(edit->Value(), QStringLiteral("11144477735"));
}

class CompetenciaEditToday : public CompetenciaEditTest
{
protected:
    void SetUp() override
    {
        CompetenciaEditTest::SetUp();
        edit->setRelogio([] { return QDate(2024, 6, 15); });
    }
};

TEST_F(CompetenciaEditToday, FourTypedDigitsBecomeAFourDigitYear)
{
    EXPECT_EQ(edit->TextoFormatado(), QStringLiteral("  /    "));
    QSignalSpy exited(edit, &TCompetenciaEdit::exited);
    type(QStringLiteral("032"));
    EXPECT_EQ(edit->Mes(), 3);
    EXPECT_EQ(edit->Ano(), 2);
    EXPECT_EQ(edit->TextoFormatado(), QStringLiteral("03/2   "));
    edit->setCursorPosition(0);
    edit->clear();
    type(QStringLiteral("0399"));
    leave();
    EXPECT_EQ(exited.count(), 1);
    EXPECT_EQ(edit->displayText(), QStringLiteral("03/1999"));
    EXPECT_EQ(edit->TextoFormatado(), QStringLiteral("03/1999"));
    EXPECT_EQ(edit->Ano(), 1999);
    EXPECT_EQ(edit->Chave(), 199903);
    EXPECT_FALSE(edit->Invalido());
}

TEST_F(CompetenciaEditToday, TheMonthAfterTodayIsRefused)
{
    type(QStringLiteral("072024"));
    leave();
    EXPECT_EQ(edit->Mensagem(), QStringLiteral("Competência posterior a data atual."));
    EXPECT_TRUE(edit->Invalido());
    EXPECT_EQ(edit->displayText(), QStringLiteral("07/2024"));
    edit->setFocus(Qt::OtherFocusReason);
    edit->setCursorPosition(1);
    type(QStringLiteral("6"));
    leave();
    EXPECT_FALSE(edit->Invalido());
}

TEST_F(CompetenciaEditToday, ABlankCountsAsZero)
{
    type(QStringLiteral("052005"));
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->displayText(), QStringLiteral(" 5/2005"));
    leave();
    EXPECT_EQ(edit->displayText(), QStringLiteral("05/2005"));
    EXPECT_EQ(edit->Mes(), 5);
    EXPECT_EQ(edit->Mensagem(), QString());
}

TEST_F(CompetenciaEditToday, TwoDigitYears)
{
    edit->setYearDigits(TYearDigitsOptions::Two);
    edit->setAllow13(true);
    edit->setCursorPosition(0);
    type(QStringLiteral("1305"));
    EXPECT_EQ(edit->Ano(), 5);
    leave();
    EXPECT_EQ(edit->displayText(), QStringLiteral("13/05"));
    EXPECT_EQ(edit->Ano(), 2005);
    EXPECT_EQ(edit->Chave(), 513);
    EXPECT_EQ(edit->Mensagem(), QString());
    // Filling a blank rewrites the text; the full year must survive that.
    edit->setFocus(Qt::OtherFocusReason);
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->displayText(), QStringLiteral(" 3/05"));
    leave();
    EXPECT_EQ(edit->displayText(), QStringLiteral("03/05"));
    EXPECT_EQ(edit->Ano(), 2005);
    EXPECT_EQ(edit->Chave(), 503);
}

TEST_F(CompetenciaEditToday, EmptyIsValidUnlessRequired)
{
    leave();
    EXPECT_FALSE(edit->Invalido());
    edit->setRequired(true);
    edit->setFocus(Qt::OtherFocusReason);
    leave();
    EXPECT_EQ(edit->Mensagem(), QStringLiteral("Competência deve ser informada."));
}

// Clipboard paste into numeric edits.
class CapturaClipBoardTest : public ::testing::Test
{
protected:
    void SetUp() override { QGuiApplication::clipboard()->clear(); }
    void TearDown() override { QGuiApplication::clipboard()->clear(); }

    static void copia(const QString &text) { QGuiApplication::clipboard()->setText(text); }
    static bool clipboardHasText()
    {
        const QMimeData *d = QGuiApplication::clipboard()->mimeData();
        return d && d->hasText() && !d->text().isEmpty();
    }
};

struct Recebedor : QLabel, PasteTarget
{
    void colaSobreTudo(const QString &texto) override { recebido << texto; }
    QStringList recebido;
};

TEST_F(CapturaClipBoardTest, NumericTextReplacesTheWholeText)
{
    QLineEdit edit(QStringLiteral("999"));
    copia(QStringLiteral("1234,56"));
    CapturaClipBoard(&edit);
    EXPECT_EQ(edit.text(), QStringLiteral("1234,56"));
    EXPECT_FALSE(clipboardHasText());
}

TEST_F(CapturaClipBoardTest, OtherTextIsRefusedAndTheClipboardStillEmptied)
{
    const char16_t *recusados[] = {u"1.234,56", u"12a", u" 12", u""};
    for (const char16_t *r : recusados) {
        QLineEdit edit(QStringLiteral("999"));
        copia(QString::fromUtf16(r));
        CapturaClipBoard(&edit);
        EXPECT_EQ(edit.text(), QStringLiteral("999")) << QString::fromUtf16(r).toStdString();
        EXPECT_FALSE(clipboardHasText());
    }
}

TEST_F(CapturaClipBoardTest, AClipboardWithoutTextIsLeftAlone)
{
    auto *data = new QMimeData;
    data->setData(QStringLiteral("application/x-vireo-teste"), QByteArray("x"));
    QGuiApplication::clipboard()->setMimeData(data);
    QLineEdit edit;
    CapturaClipBoard(&edit);
    ASSERT_NE(QGuiApplication::clipboard()->mimeData(), nullptr);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("application/x-vireo-teste")));
}

TEST_F(CapturaClipBoardTest, EditKinds)
{
    TMatriculaEdit matricula;
    copia(QStringLiteral("11222333000181"));
    CapturaClipBoard(&matricula);
    EXPECT_EQ(matricula.displayText(), QStringLiteral("11.222.333/0001-81"));

    QDoubleSpinBox moeda;
    moeda.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    moeda.setRange(-1e9, 1e9);
    moeda.setDecimals(2);
    moeda.setValue(7);
    copia(QStringLiteral("1234,56"));
    CapturaClipBoard(&moeda);
    EXPECT_DOUBLE_EQ(moeda.value(), 1234.56);

    Recebedor alvo;
    copia(QStringLiteral("-15"));
    CapturaClipBoard(&alvo);
    EXPECT_EQ(alvo.recebido, QStringList{QStringLiteral("-15")});

    QLineEdit somenteLeitura(QStringLiteral("1"));
    somenteLeitura.setReadOnly(true);
    QLabel rotulo(QStringLiteral("1"));
    for (QWidget *w : {static_cast<QWidget *>(&somenteLeitura), static_cast<QWidget *>(&rotulo)}) {
        copia(QStringLiteral("42"));
        CapturaClipBoard(w);
        EXPECT_FALSE(clipboardHasText());
    }
    EXPECT_EQ(somenteLeitura.text(), QStringLiteral("1"));
    EXPECT_EQ(rotulo.text(), QStringLiteral("1"));
}

} // namespace

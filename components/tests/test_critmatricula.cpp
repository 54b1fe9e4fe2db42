/*
 * Tests the validation of Brazilian registration numbers of the kinds CNPJ, CPF and CEI.
 * Parameterised cases run Crit, which returns whether a number is valid and leaves the reason in
 * Mensagem(). Separate cases run Calc, which gives the check digits for a number without them. The
 * cases for each kind cover several stages, such as length, characters, structure and check
 * digits, since the message depends on which rule fails.
 */
#include "qor/CritMatricula.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using qor::TCritMatricula;
using qor::TTipo;

namespace {

// A number of one kind with the exact message it must give.
struct CritCase
{
    TTipo tipo;
    const char16_t *numero;
    const char16_t *mensagem; // empty: valid
};

// Names the case by its number in failure messages.
void PrintTo(const CritCase &c, std::ostream *os) { *os << QString::fromUtf16(c.numero).toStdString(); }

class CritMatriculaTest : public ::testing::TestWithParam<CritCase>
{
};

TEST_P(CritMatriculaTest, ValidatesWithTheRightMessage)
{
    const CritCase &c = GetParam();
    // A new validator for each case, so no message can be left from another one. The return value
    // and the message are both checked, as they must agree.
    TCritMatricula crit;
    const QString mensagem = QString::fromUtf16(c.mensagem);
    EXPECT_EQ(crit.Crit(c.tipo, QString::fromUtf16(c.numero)), mensagem.isEmpty());
    EXPECT_EQ(crit.Mensagem(), mensagem);
}

// Spaces at the ends are dropped before the length is checked, a tab is not. The branch is the
// four digits before the check digits: 11222333000009 has the right check digits 09 for its base,
// and is refused for branch 0000 alone. Text of 14 characters with a dot or a space among the
// first 12 passes the length check and fails on its characters, while letters in the last two
// count as wrong check digits.
INSTANTIATE_TEST_SUITE_P(
    CNPJ, CritMatriculaTest,
    ::testing::Values(
        CritCase{TTipo::CNPJ, u"11222333000181", u""},
        CritCase{TTipo::CNPJ, u"  11222333000181 ", u""},
        CritCase{TTipo::CNPJ, u"19226398000107", u""},  // first check digit from remainder 0 or 1
        CritCase{TTipo::CNPJ, u"45491097000110", u""},  // second check digit 0
        CritCase{TTipo::CNPJ, u"1122233300018", u"CNPJ deve ter 14 caracteres."},
        CritCase{TTipo::CNPJ, u"11.222333000181", u"CNPJ deve ter 14 caracteres."},
        CritCase{TTipo::CNPJ, u"\t11222333000181", u"CNPJ deve ter 14 caracteres."},
        CritCase{TTipo::CNPJ, u"11222333000182", u"DV do CNPJ inválido."},
        CritCase{TTipo::CNPJ, u"112223330001xx", u"DV do CNPJ inválido."},
        CritCase{TTipo::CNPJ, u"11222333000009", u"Código da Filial do CNPJ inválido."},
        CritCase{TTipo::CNPJ, u"11.22233300018", u"CNPJ inválido."},
        CritCase{TTipo::CNPJ, u"1122233300 181", u"CNPJ inválido."}));

// Numbers made of one repeated digit are refused even where the arithmetic works out.
// "111.4447773" has exactly 11 characters, so it gets past the length check and fails on the dot;
// the plus sign is refused the same way.
INSTANTIATE_TEST_SUITE_P(
    CPF, CritMatriculaTest,
    ::testing::Values(
        CritCase{TTipo::CPF, u"11144477735", u""},
        CritCase{TTipo::CPF, u" 11144477735  ", u""},
        CritCase{TTipo::CPF, u"82883607508", u""},  // remainder 0: first digit 0
        CritCase{TTipo::CPF, u"70499962206", u""},  // remainder 1: first digit 0
        CritCase{TTipo::CPF, u"81241586810", u""},  // second digit 0
        CritCase{TTipo::CPF, u"1114447773", u"CPF deve ter 11 caracteres."},
        CritCase{TTipo::CPF, u"00000000000", u"CPF Inválido."},
        CritCase{TTipo::CPF, u"11111111111", u"CPF Inválido."}, // its check digits do compute
        CritCase{TTipo::CPF, u"99999999999", u"CPF Inválido."},
        CritCase{TTipo::CPF, u"11144477736", u"DV do CPF inválido."},
        CritCase{TTipo::CPF, u"111.4447773", u"CPF inválido."},
        CritCase{TTipo::CPF, u"+1144477735", u"CPF inválido."}));

// The next-to-last digit is the activity code and the last one the check digit: 111111111115 fails
// on activity 1, while 111111111167 differs from the valid number just in its check digit.
INSTANTIATE_TEST_SUITE_P(
    CEI, CritMatriculaTest,
    ::testing::Values(
        CritCase{TTipo::CEI, u"111111111166", u""},
        CritCase{TTipo::CEI, u"010000001003", u""}, // weighted sum below 10
        CritCase{TTipo::CEI, u"014768297980", u""}, // check digit 0
        CritCase{TTipo::CEI, u"290000000161", u""},
        CritCase{TTipo::CEI, u"300112345675", u""}, // from 3001 on the first two digits are free
        CritCase{TTipo::CEI, u"354445034862", u""},
        CritCase{TTipo::CEI, u"11111111116", u"CEI deve ter 12 caracteres."},
        CritCase{TTipo::CEI, u"300012345674", u"CEI inválido."}, // right check digit, region 3000
        CritCase{TTipo::CEI, u"001234567890", u"CEI inválido."}, // state 00
        CritCase{TTipo::CEI, u"110000000061", u"CEI inválido."}, // sequence 000000
        CritCase{TTipo::CEI, u"111111111115", u"Código de atividade do CEI inválido."},
        CritCase{TTipo::CEI, u"111111111167", u"DV do CEI inválido."},
        CritCase{TTipo::CEI, u"1111a1111166", u"CEI inválido."}));

TEST(CritMatricula, CalcGivesTheCheckDigits)
{
    // The base is the number without its check digits: 12 digits for CNPJ, 9 for CPF and 11 for
    // CEI. Joined with the result it gives a full number, as 112223330001 and 81 do. Calc is less
    // strict than Crit on repeated digits, giving 11 for 111111111, but stricter on blanks, as it
    // does not trim them.
    struct Case
    {
        TTipo tipo;
        const char16_t *base;
        const char16_t *dv;
    } cases[] = {
        {TTipo::CNPJ, u"112223330001", u"81"},
        {TTipo::CNPJ, u"192263980001", u"07"},
        {TTipo::CNPJ, u"454910970001", u"10"},
        {TTipo::CPF, u"111444777", u"35"},
        {TTipo::CPF, u"828836075", u"08"},
        {TTipo::CPF, u"111111111", u"11"},
        {TTipo::CEI, u"01000000100", u"3"},
        {TTipo::CEI, u"01476829798", u"0"},
        {TTipo::CEI, u"11111111116", u"6"},
        // Not a base of the kind: no digits rather than a guess.
        {TTipo::CNPJ, u"11222333000", u""},
        {TTipo::CPF, u"11144477a", u""},
        {TTipo::CEI, u" 1111111111", u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TCritMatricula::Calc(c.tipo, QString::fromUtf16(c.base)), QString::fromUtf16(c.dv))
            << QString::fromUtf16(c.base).toStdString();
}

TEST(CritMatricula, EachValidationClearsTheLastMessage)
{
    TCritMatricula crit;
    // The same object is used for both calls, so a message left from the refused CPF would show up
    // after the valid CNPJ.
    EXPECT_FALSE(crit.CritCpf(u"123"_s));
    EXPECT_FALSE(crit.Mensagem().isEmpty());
    EXPECT_TRUE(crit.CritCNPJ(u"11222333000181"_s));
    EXPECT_TRUE(crit.Mensagem().isEmpty());
}

} // namespace

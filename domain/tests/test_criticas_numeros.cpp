// Character and number helpers, and the date rule.
#include "vireo/domain/Criticas.h"
#include "vireo/domain/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

using namespace vireo::domain::VireoLib;

TEST(SoNumeros, OnlyAsciiDigitsCount)
{
    EXPECT_TRUE(IsNumber(u'0'));
    EXPECT_TRUE(IsNumber(u'9'));
    EXPECT_FALSE(IsNumber(u'-'));
    EXPECT_FALSE(IsNumber(u'٣')); // an Arabic-Indic digit is not one of ours
    // Two area digits and eight more make 10; the brackets, the blank and the hyphen are not
    // counted.
    EXPECT_EQ(LenSoNumeros(u"(41) 3333-4444"_s), 10);
    EXPECT_EQ(SoNumeros(u"(41) 3333-4444"_s), u"4133334444"_s);
    // The sign, the comma and the unit drop out, so "-1,5" comes back as 15. The superscript two
    // is a Unicode number character but not an ASCII digit.
    EXPECT_EQ(SoNumeros(u"-1,5 m²"_s), u"15"_s);
    EXPECT_EQ(LenSoNumeros(QString()), 0);
}

struct RoundCase
{
    unsigned decimais;
    long double valor;
    long double esperado;
};

class RoundedTest : public ::testing::TestWithParam<RoundCase>
{
};

TEST_P(RoundedTest, HalfAwayFromZeroOnTheDecimalText)
{
    const RoundCase c = GetParam();
    // Most decimal fractions have no exact binary form, so the comparison allows 1e-12. That is
    // far below 0.0001, the finest step tested, so a wrong last decimal still fails.
    EXPECT_NEAR(double(Rounded(c.decimais, c.valor)), double(c.esperado), 1e-12)
        << c.decimais << " " << double(c.valor);
}

// The literals without L are doubles widened to long double, so they keep the double's error. With
// no decimals 2.4999 gives 2: the 4 right after the point decides, without rounding digit by digit
// from the end. 99.9995 to three decimals carries through to 100.
INSTANTIATE_TEST_SUITE_P(Casos, RoundedTest,
                         ::testing::Values(RoundCase{2, 2.345L, 2.35L}, RoundCase{2, -2.345L, -2.35L},
                                           RoundCase{2, 2.344L, 2.34L}, RoundCase{2, -2.344L, -2.34L},
                                           // Binary just below the half: the text still says 5.
                                           RoundCase{2, 1.005, 1.01L}, RoundCase{2, 123.455, 123.46L},
                                           // Never more than four decimals.
                                           RoundCase{6, 1.23456789L, 1.2346L}, RoundCase{4, 1.23455L, 1.2346L},
                                           RoundCase{0, 2.5L, 3.0L}, RoundCase{0, -2.5L, -3.0L},
                                           RoundCase{0, 2.4999L, 2.0L}, RoundCase{2, 0.0L, 0.0L},
                                           RoundCase{3, 99.9995L, 100.0L}));

TEST(Rounded, ValuesWithoutDecimalTextComeBackUnchanged)
{
    const long double inf = std::numeric_limits<long double>::infinity();
    EXPECT_EQ(Rounded(2, inf), inf);
    // NaN is not equal even to itself, so EXPECT_EQ would fail here where it works for infinity.
    EXPECT_TRUE(std::isnan(Rounded(2, std::numeric_limits<long double>::quiet_NaN())));
}

struct DataCase
{
    // Becomes the test's name through the lambda at the end of the list, so it must be unique and
    // hold only letters, digits and underscores.
    const char *nome;
    QDateTime data;
    QDateTime minima;
    bool obrigatoria;
    bool futura;
    // The whole message, or an empty string when the date is accepted.
    QString esperado;
};

class CriticaDataTest : public ::testing::TestWithParam<DataCase>
{
};

TEST_P(CriticaDataTest, FirstMatchingRule)
{
    const DataCase &c = GetParam();
    EXPECT_EQ(CriticaData(u"Data do Alvará"_s, c.data, c.minima, c.obrigatoria, c.futura), c.esperado);
}

const QDateTime kMinima(QDate(2020, 2, 1), QTime(0, 0));
// One hour before kMinima, and on the day before it.
const QDateTime kAntes(QDate(2020, 1, 31), QTime(23, 0));
const QDateTime kDepois(QDate(2021, 6, 15), QTime(10, 0));
// Taken from the clock once, at program start; two days ahead leaves it still in the future when
// the tests run.
const QDateTime kFutura = QDateTime::currentDateTime().addDays(2);

// The order of the rules shows in the empty dates: with a minimum they get the minimum's message
// even when obrigatoria is true, and without one obrigatoria decides. The minimum itself is
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Casos, CriticaDataTest,
    ::testing::Values(
        DataCase{"futura_proibida", kFutura, QDateTime(), true, false, u"Data do Alvará não pode ser futura."_s},
        DataCase{"futura_permitida", kFutura, QDateTime(), true, true, QString()},
        DataCase{"anterior_a_minima", kAntes, kMinima, true, false,
                 u"Data do Alvará deve ser posterior a 01/02/2020."_s},
        // An empty date is the zero date: earlier than the earliest, not "missing".
        DataCase{"vazia_com_minima", QDateTime(), kMinima, true, false,
                 u"Data do Alvará deve ser posterior a 01/02/2020."_s},
        DataCase{"vazia_obrigatoria", QDateTime(), QDateTime(), true, false, u"Data do Alvará deve ser informada."_s},
        DataCase{"vazia_opcional", QDateTime(), QDateTime(), false, false, QString()},
        DataCase{"posterior_a_minima", kDepois, kMinima, true, false, QString()},
        DataCase{"igual_a_minima", kMinima, kMinima, true, false, QString()}),
    [](const ::testing::TestParamInfo<DataCase> &i) { return std::string(i.param.nome); });

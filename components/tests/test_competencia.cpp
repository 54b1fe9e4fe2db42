/*
 * Tests the rules for a month and year typed as digits, month first. CritCompet validates the
 * digits against a given current date, widens two-digit years where four are wanted, and returns
 * the rewritten digits with text, month, year, key and message. DerivaCompetencia derives the same
 * values from digits still being typed, without validating them. The last test converts between
 * month-first digits and columns that store the year first. Dates are passed in, so results do not
 * depend on the day the tests run.
 */
#include "qor/Competencia.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace qor;

namespace {

// Fixed current dates: one in mid-year and one in December, the month that decides whether a month
// 13 is already allowed.
const QDate junho2024(2024, 6, 15);
const QDate dezembro2024(2024, 12, 10);

// One call of CritCompet and the message it must give; an empty message means the value is
// accepted.
struct CritCase
{
    const char16_t *digitos;
    TYearDigitsOptions anos;
    bool allow13;
    QDate hoje;
    const char16_t *mensagem;
};

// Names the case by its digits in failure messages; it must stay in the namespace of CritCase to
// be found.
void PrintTo(const CritCase &c, std::ostream *os) { *os << '"' << QString::fromUtf16(c.digitos).toStdString() << '"'; }

class CritCompetTest : public ::testing::TestWithParam<CritCase>
{
};

TEST_P(CritCompetTest, GivesTheRuleMessage)
{
    const CritCase &c = GetParam();
    const ResultadoCritCompet r = CritCompet(QString::fromUtf16(c.digitos), c.anos, c.allow13, c.hoje);
    EXPECT_EQ(r.valores.Mensagem, QString::fromUtf16(c.mensagem));
    // Invalido() has to agree with the message: invalid exactly when there is one.
    EXPECT_EQ(r.valores.Invalido(), !r.valores.Mensagem.isEmpty());
}

constexpr auto Four = TYearDigitsOptions::Four;
constexpr auto Two = TYearDigitsOptions::Two;

// 08/1960 itself is refused and 09/1960 is the first month accepted. "0351" is widened to 1951 and
// so falls before that limit. Month 13 needs allow13 and a year from 1993 on; without allow13 it
// is just an invalid month.
INSTANTIATE_TEST_SUITE_P(
    Limits, CritCompetTest,
    ::testing::Values(
        CritCase{u"081960", Four, false, junho2024, u"Competência deve ser posterior a 08/1960."},
        CritCase{u"121959", Four, false, junho2024, u"Competência deve ser posterior a 08/1960."},
        CritCase{u"091960", Four, false, junho2024, u""},
        CritCase{u"0351", Four, false, junho2024, u"Competência deve ser posterior a 08/1960."},
        CritCase{u"131992", Four, true, junho2024, u"Para competência 13,\ro ano deve ser posterior a 1992."},
        CritCase{u"131993", Four, true, junho2024, u""},
        CritCase{u"132000", Four, false, junho2024, u"Mes inválido."},
        CritCase{u"002000", Four, false, junho2024, u"Mes inválido."},
        CritCase{u"142000", Four, true, junho2024, u"Mes inválido."},
        CritCase{u"122000", Four, false, junho2024, u""}));

// The current month is accepted and the next one refused. "0350" is widened to 2050 and so lies in
// the future. Month 13 is compared as if it were December: with allow13, 13/2024 passes in
// December 2024 but not in June.
INSTANTIATE_TEST_SUITE_P(
    Today, CritCompetTest,
    ::testing::Values(
        CritCase{u"062024", Four, false, junho2024, u""},
        CritCase{u"072024", Four, false, junho2024, u"Competência posterior a data atual."},
        CritCase{u"012025", Four, false, junho2024, u"Competência posterior a data atual."},
        CritCase{u"0350", Four, false, junho2024, u"Competência posterior a data atual."},
        CritCase{u"122024", Four, false, dezembro2024, u""},
        CritCase{u"132024", Four, true, dezembro2024, u""},
        CritCase{u"132024", Four, true, junho2024, u"Competência posterior a data atual."},
        CritCase{u"132024", Four, false, dezembro2024, u"Mes inválido."},
        CritCase{u"132025", Four, true, dezembro2024, u"Competência posterior a data atual."},
        CritCase{u"0624", Two, false, junho2024, u""},
        CritCase{u"0724", Two, false, junho2024, u"Competência posterior a data atual."}));

// With four-digit years 4 or 6 digits are accepted, with two-digit years just 4. Nothing typed, or
// blanks alone, is valid here since the value is not required.
INSTANTIATE_TEST_SUITE_P(
    DigitCount, CritCompetTest,
    ::testing::Values(
        CritCase{u"", Four, false, junho2024, u""},
        CritCase{u"      ", Four, false, junho2024, u""},
        CritCase{u"0", Four, false, junho2024, u"Competência inválida."},
        CritCase{u"03200", Four, false, junho2024, u"Competência inválida."},
        CritCase{u"035", Two, false, junho2024, u"Competência inválida."},
        CritCase{u"032005", Two, false, junho2024, u"Competência inválida."},
        CritCase{u"03x005", Four, false, junho2024, u"Competência inválida."}));

TEST(CritCompet, WidensTwoDigitYearsAndRewritesTheDigits)
{
    // Two-digit years up to 50 become 20xx and from 51 on 19xx: 50 gives 2050 and 51 gives 1951.
    // The key is year * 100 + month, so 03/2005 gives 2005 * 100 + 3 = 200503, and with two-digit
    // years 5 * 100 + 3 = 503.
    struct Case
    {
        const char16_t *digitos;
        TYearDigitsOptions anos;
        const char16_t *depois;
        const char16_t *texto;
        quint16 mes;
        quint16 ano;
        qint32 chave;
    } cases[] = {
        {u"0305", Four, u"032005", u"03/2005", 3, 2005, 200503},
        {u"0399", Four, u"031999", u"03/1999", 3, 1999, 199903},
        {u"1250", Four, u"122050", u"12/2050", 12, 2050, 205012},
        {u"032005", Four, u"032005", u"03/2005", 3, 2005, 200503},
        // A blank counts as 0.
        {u" 52005", Four, u"052005", u"05/2005", 5, 2005, 200505},
        {u"052 05", Four, u"052005", u"05/2005", 5, 2005, 200505},
        // Two-digit years: the key keeps the two digits, the year is the full one.
        {u"0305", Two, u"0305", u"03/05", 3, 2005, 503},
        {u"0399", Two, u"0399", u"03/99", 3, 1999, 9903},
        {u"0351", Two, u"0351", u"03/51", 3, 1951, 5103},
    };
    for (const Case &c : cases) {
        // The current date is set to 2060 so that 12/2050 does not lie in the future.
        const ResultadoCritCompet r = CritCompet(QString::fromUtf16(c.digitos), c.anos, false, QDate(2060, 1, 1));
        const std::string ctx = QString::fromUtf16(c.digitos).toStdString();
        EXPECT_EQ(r.digitos, QString::fromUtf16(c.depois)) << ctx;
        EXPECT_EQ(r.valores.Texto, QString::fromUtf16(c.texto)) << ctx;
        EXPECT_EQ(r.valores.Mes, c.mes) << ctx;
        EXPECT_EQ(r.valores.Ano, c.ano) << ctx;
        EXPECT_EQ(r.valores.Chave, c.chave) << ctx;
    }
}

TEST(CritCompet, FailedCountLeavesNoYear)
{
    // Five digits cannot be split into month and year, so year and key stay 0 and the text is
    // blank, though the first two digits would make a month.
    const ResultadoCritCompet r = CritCompet(u"03200"_s, Four, false, junho2024);
    EXPECT_EQ(r.valores.Ano, 0);
    EXPECT_EQ(r.valores.Chave, 0);
    EXPECT_EQ(r.valores.Texto, u"  /  "_s);
}

TEST(CritCompet, RequiredRefusesAnEmptyValue)
{
    // The last argument makes the value required. Without it an empty value passes, as the
    // DigitCount cases show.
    EXPECT_EQ(CritCompet(QString(), Four, false, junho2024, true).valores.Mensagem,
              u"Competência deve ser informada."_s);
    EXPECT_EQ(CritCompet(u"062024"_s, Four, false, junho2024, true).valores.Mensagem, QString());
}

TEST(DerivaCompetencia, FollowsTheDigitsWhileTyping)
{
    // While typing, nothing is widened or refused. "032" already gives year 2 and key 2 * 100 + 3
    // = 203, and "0305" with four-digit years gives year 5, not 2005, with the text filled with
    // blanks to full width. Until a digit of the year is there, all values stay empty, even the
    // month.
    struct Case
    {
        const char16_t *digitos;
        TYearDigitsOptions anos;
        const char16_t *texto;
        quint16 mes;
        quint16 ano;
        qint32 chave;
    } cases[] = {
        {u"032005", Four, u"03/2005", 3, 2005, 200503},
        {u"032", Four, u"03/2   ", 3, 2, 203},
        {u"03", Four, u"  /  ", 0, 0, 0},
        {u"", Four, u"  /  ", 0, 0, 0},
        {u"0305", Two, u"03/05", 3, 5, 503},
        {u"0305", Four, u"03/05  ", 3, 5, 503},
    };
    for (const Case &c : cases) {
        const Competencia v = DerivaCompetencia(QString::fromUtf16(c.digitos), c.anos);
        const std::string ctx = QString::fromUtf16(c.digitos).toStdString();
        EXPECT_EQ(v.Texto, QString::fromUtf16(c.texto)) << ctx;
        EXPECT_EQ(v.Mes, c.mes) << ctx;
        EXPECT_EQ(v.Ano, c.ano) << ctx;
        EXPECT_EQ(v.Chave, c.chave) << ctx;
    }
    EXPECT_EQ(CompetenciaVazia(Four), u"  /    "_s);
    EXPECT_EQ(CompetenciaVazia(Two), u"  /  "_s);
}

// Year times 100 plus month sorts by date, and month 13 falls between December and the next
// January: 200012, 200013, 200101. Two-digit keys would not sort across a century, as 12/99 gives
// 9912 and 01/00 gives 1.
TEST(CritCompet, LaterCompetenciasHaveLargerKeys)
{
    const QStringList ordem = {u"121999"_s, u"012000"_s, u"022000"_s,
                               u"122000"_s, u"132000"_s};
    qint32 anterior = 0;
    for (const QString &d : ordem) {
        const qint32 chave = CritCompet(d, Four, true, junho2024).valores.Chave;
        EXPECT_GT(chave, anterior) << d.toStdString();
        anterior = chave;
    }
}

TEST(CompetenciaCampo, YearFirstColumnsAreReordered)
{
    using O = TMonthYearOrderOptions;
    // Reading from a column needs the year format, because the month sits after a year of two or
    // four digits. Writing takes no format: the month is the first two digits and the rest is the
    // year. Month-first columns and empty values pass through unchanged in both directions.
    EXPECT_EQ(CompetenciaDoCampo(u"200503"_s, O::YM, Four), u"032005"_s);
    EXPECT_EQ(CompetenciaParaCampo(u"032005"_s, O::YM), u"200503"_s);
    EXPECT_EQ(CompetenciaDoCampo(u"0503"_s, O::YM, Two), u"0305"_s);
    EXPECT_EQ(CompetenciaParaCampo(u"0305"_s, O::YM), u"0503"_s);
    EXPECT_EQ(CompetenciaDoCampo(u"032005"_s, O::MY, Four), u"032005"_s);
    EXPECT_EQ(CompetenciaParaCampo(u"032005"_s, O::MY), u"032005"_s);
    EXPECT_EQ(CompetenciaDoCampo(QString(), O::YM, Four), QString());
    EXPECT_EQ(CompetenciaParaCampo(QString(), O::YM), QString());
}

} // namespace

/*
 * Checks how the year and month chosen in a filter become a pair of dates, and which years and
 * months are offered. The current day and year are passed in, so the results do not depend on the
 * clock of the machine.
 */
#include "vireo/registration/Periodo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using vireo::registration::Periodo;

namespace {

struct CasoPeriodo
{
    std::optional<int> ano;
    int mes;
    QDate inicio;
    QDate fim;
};

TEST(Periodo, BoundsOfEveryKindOfChoice)
{
    const QDate hoje(2026, 12, 22);
    const std::vector<CasoPeriodo> casos{
        {std::nullopt, 0, {1900, 1, 1}, hoje},        // year "<todos>" (the month is ignored)
        {std::nullopt, 5, {1900, 1, 1}, hoje},
        {2025, 0, {2025, 1, 1}, {2025, 12, 31}},      // a whole year
        {2026, 1, {2026, 1, 1}, {2026, 1, 31}},
        {2024, 2, {2024, 2, 1}, {2024, 2, 29}},       // leap February
        {2025, 2, {2025, 2, 1}, {2025, 2, 28}},
        {2026, 4, {2026, 4, 1}, {2026, 4, 30}},
        {2026, 11, {2026, 11, 1}, {2026, 11, 30}},
        {2026, 12, {2026, 12, 1}, {2026, 12, 31}},
    };
    for (const CasoPeriodo &c : casos) {
        const Periodo p = Periodo::doFiltro(c.ano, c.mes, hoje);
        EXPECT_EQ(p.inicio, QDateTime(c.inicio, QTime(0, 0))) << c.ano.value_or(0) << "/" << c.mes;
        // The end is midnight at the start of the last day: for 2/2024 it is 29 February 2024,
        // 00:00.
        EXPECT_EQ(p.fim, QDateTime(c.fim, QTime(0, 0))) << c.ano.value_or(0) << "/" << c.mes;
    }
}

TEST(Periodo, MonthListIsIndexedByMonthNumber)
{
    const QStringList &m = Periodo::nomesDosMeses();
    ASSERT_EQ(m.size(), 13);
    EXPECT_EQ(m.front(), u"<todos>"_s);
    EXPECT_EQ(m.at(3), u"Março"_s);
    EXPECT_EQ(m.at(12), u"Dezembro"_s);
}

TEST(Periodo, YearListRunsFromThisYearDownToTheEarliestWork)
{
    EXPECT_EQ(Periodo::listaDeAnos(QDate(2023, 6, 1), 2026),
              (QStringList{u"<todos>"_s, u"2026"_s, u"2025"_s, u"2024"_s, u"2023"_s}));
    // Works dated later than the clock still give this year.
    EXPECT_EQ(Periodo::listaDeAnos(QDate(2030, 1, 1), 2026), (QStringList{u"<todos>"_s, u"2026"_s}));
    // No works: the clock's date zero, 1899.
    const QStringList vazio = Periodo::listaDeAnos(std::nullopt, 2026);
    // The list still starts at the current year, and its last entry is the date-zero year.
    EXPECT_EQ(vazio.at(1), u"2026"_s);
    EXPECT_EQ(vazio.back(), u"1899"_s);
}

} // namespace

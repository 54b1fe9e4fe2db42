#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace vireo::registration {

using namespace Qt::StringLiterals;

// The period of update dates the list shows, both bounds at midnight: update dates are
// stored without a time, so the upper bound takes in its own day.
struct Periodo
{
    QDateTime inicio;
    QDateTime fim;

    // ano empty: every work from 1 January 1900 to hoje; mes 0: the whole year; 1..12 the
    // month. The choice is what the month and year lists show.
    static Periodo doFiltro(std::optional<int> ano, int mes, const QDate &hoje);
    // The month list: "<todos>", then "Janeiro" .. "Dezembro" (index = month number).
    static const QStringList &nomesDosMeses();
    static QString todos() { return u"<todos>"_s; }
    // "<todos>", then every year from anoAtual down to the year of menorData, newest first.
    // A register without works has no earliest date: it reads as the clock's date zero
    // (30 December 1899), as the list always did.
    static QStringList listaDeAnos(const std::optional<QDate> &menorData, int anoAtual);
};

} // namespace vireo::registration

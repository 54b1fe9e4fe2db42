#include "vireo/registration/Periodo.h"
#include "vireo/db/WallClock.h"

using namespace Qt::StringLiterals;

namespace vireo::registration {

Periodo Periodo::doFiltro(std::optional<int> ano, int mes, const QDate &hoje)
{
    const auto meiaNoite = [](const QDate &d) { return db::wallClock(d, QTime(0, 0)); };
    // Without a year the month is ignored.
    if (!ano)
        return {meiaNoite(QDate(1900, 1, 1)), meiaNoite(hoje)};
    if (mes < 1 || mes > 12)
        return {meiaNoite(QDate(*ano, 1, 1)), meiaNoite(QDate(*ano, 12, 31))};
    const QDate primeiro(*ano, mes, 1);
    if (mes == 12)
        return {meiaNoite(primeiro), meiaNoite(QDate(*ano, 12, 31))};
    // Stepping back from the next month handles month lengths: for February 2024, 1 March less one
    // day is 29 February.
    return {meiaNoite(primeiro), meiaNoite(primeiro.addMonths(1).addDays(-1))};
}

const QStringList &Periodo::nomesDosMeses()
{
    static const QStringList meses{todos(),     u"Janeiro"_s,  u"Fevereiro"_s, u"Março"_s,    u"Abril"_s,
                                   u"Maio"_s,   u"Junho"_s,    u"Julho"_s,     u"Agosto"_s,   u"Setembro"_s,
                                   u"Outubro"_s, u"Novembro"_s, u"Dezembro"_s};
    return meses;
}

QStringList Periodo::listaDeAnos(const std::optional<QDate> &menorData, int anoAtual)
{
    const int menorAno = menorData && menorData->isValid() ? menorData->year() : 1899;
    QStringList anos{todos()};
    for (int a = anoAtual; a >= menorAno; --a)
        anos << QString::number(a);
    // Reached when the oldest date lies after anoAtual: with 2030 and 2025 the loop adds nothing,
    // and the list still offers 2025.
    if (anos.size() == 1)
        anos << QString::number(anoAtual);
    return anos;
}

} // namespace vireo::registration

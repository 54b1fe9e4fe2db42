#pragma once

#include <QDate>
#include <QString>

// Rules of a competência (month/year of a social-security obligation, MM/AAAA, with a
// thirteenth month for the year-end bonus where allowed), shared by the competência edits.
namespace qor {

enum class TYearDigitsOptions { Four, Two };
enum class TMonthYearOrderOptions { MY, YM };

// The values an edit derives from its digits.
struct Competencia
{
    QString Texto;   // formatted through the mask, e.g. "03/2005"
    quint16 Mes = 0;
    quint16 Ano = 0;
    qint32 Chave = 0; // year digits followed by month digits: later competências sort higher
    QString Mensagem; // of the last validation; empty when valid
    bool Invalido() const { return !Mensagem.isEmpty(); }
};

struct ResultadoCritCompet
{
    Competencia valores;
    QString digitos; // what the edit holds afterwards (blanks made 0, a two-digit year widened)
};

// The edit's mask text when nothing was typed ("  /    " or "  /  ") and its input mask.
QString CompetenciaVazia(TYearDigitsOptions anos);
QString CompetenciaInputMask(TYearDigitsOptions anos);

// In the functions below "digitos" are the characters of the edit's digit positions in
// order, a blank where nothing was typed (trailing blanks do not count).

// The values while typing: month = digits 1-2, year = the year digits as typed.
Competencia DerivaCompetencia(const QString &digitos, TYearDigitsOptions anos);

// Validation on leaving the edit. An empty value is valid unless obrigatoria is set
// ("Competência deve ser informada.").
ResultadoCritCompet CritCompet(const QString &digitos, TYearDigitsOptions anos, bool allow13, const QDate &hoje,
                               bool obrigatoria = false);

// A column holds the edit's digits as they are (MY) or year first (YM: AAAAMM, or AAMM with
// two-digit years). These turn the column's text into the edit's digits and back.
QString CompetenciaDoCampo(const QString &campo, TMonthYearOrderOptions ordem, TYearDigitsOptions anos);
QString CompetenciaParaCampo(const QString &digitos, TMonthYearOrderOptions ordem);

} // namespace qor

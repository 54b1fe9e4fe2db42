/*
 * Converts a month and year between typed digits (month first), formatted text, column order and
 * numbers. DerivaCompetencia only parses what has been typed so far, while CritCompet also fills
 * blanks, widens two-digit years and checks the limits, leaving any complaint in Mensagem. No
 * state is kept between calls, and today's date comes in as a parameter.
 */
#include "qor/Competencia.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace qor {

namespace {

int anoDigitos(TYearDigitsOptions anos) { return anos == TYearDigitsOptions::Four ? 4 : 2; }

// A number made of digits after optional leading blanks; nullopt otherwise.
std::optional<qint32> leNumero(QStringView s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    // At most nine characters are read after the blanks, so n cannot overflow 32 bits.
    if (i == s.size() || s.size() - i > 9)
        return std::nullopt;
    qint32 n = 0;
    for (; i < s.size(); ++i) {
        // A blank after a digit ends here too: blank and 2 reads as 2, but 2 and blank gives
        // nullopt.
        if (s[i] < u'0' || s[i] > u'9')
            return std::nullopt;
        n = n * 10 + (s[i].unicode() - u'0');
    }
    return n;
}

QString semBrancosAoFim(const QString &s)
{
    qsizetype e = s.size();
    while (e > 0 && s[e - 1] == u' ')
        --e;
    return s.left(e);
}

// Month, "/", year positions, blanks where a digit is missing.
QString formata(const QString &digitos, TYearDigitsOptions anos)
{
    // This both pads and cuts, so an empty text gives just the blanks around the slash.
    const QString d = digitos.leftJustified(2 + anoDigitos(anos), u' ', true);
    return d.left(2) + u'/' + d.mid(2);
}

Competencia falhaConversao()
{
    Competencia c;
    c.Texto = u"  /  "_s;
    return c;
}

// 50 becomes 2050 and 51 becomes 1951.
quint16 amplia(qint32 aa) { return quint16(aa <= 50 ? 2000 + aa : 1900 + aa); }

QString verificaLimites(const Competencia &c, bool allow13, const QDate &hoje)
{
    // The first test that fails supplies the message, and an empty result means the value is
    // accepted.
    if (c.Ano < 1960 || (c.Ano == 1960 && c.Mes < 9))
        return u"Competência deve ser posterior a 08/1960."_s;
    if (allow13 && c.Mes == 13 && c.Ano <= 1992)
        return u"Para competência 13,\ro ano deve ser posterior a 1992."_s;
    if (c.Mes == 0 || c.Mes > (allow13 ? 13 : 12))
        return u"Mes inválido."_s;
    const int anoAtual = hoje.year();
    const int mesAtual = hoje.month();
    // Month 13 is greater than any calendar month, so without this exception it would count as a
    // future month of the current year even in December.
    const bool decimoTerceiroEmDezembro = allow13 && c.Mes == 13 && mesAtual == 12;
    if (c.Ano > anoAtual || (c.Ano == anoAtual && c.Mes > mesAtual && !decimoTerceiroEmDezembro))
        return u"Competência posterior a data atual."_s;
    return {};
}

} // namespace

QString CompetenciaVazia(TYearDigitsOptions anos) { return formata(QString(), anos); }

QString CompetenciaInputMask(TYearDigitsOptions anos)
{
    return anos == TYearDigitsOptions::Four ? u"99\\/9999; "_s : u"99\\/99; "_s;
}

Competencia DerivaCompetencia(const QString &digitos, TYearDigitsOptions anos)
{
    const QString d = semBrancosAoFim(digitos);
    if (d.isEmpty())
        return falhaConversao();
    const QString mes = d.left(2);
    const QString ano = d.mid(2, anoDigitos(anos));
    const auto m = leNumero(mes);
    const auto a = leNumero(ano);
    // Year before month makes keys with equal year lengths sort by time: 03 and 2024 give 202403.
    // A month typed as blank and 3 reads as 3 alone but fails here, because its blank then follows
    // the year digits.
    const auto k = leNumero(ano + mes);
    if (!m || !a || !k)
        return falhaConversao();
    Competencia c;
    c.Texto = formata(d, anos);
    c.Mes = quint16(*m);
    // The year stays as typed, so 24 is stored as 24; CritCompet is what widens it to 2024.
    c.Ano = quint16(*a);
    c.Chave = *k;
    return c;
}

ResultadoCritCompet CritCompet(const QString &digitos, TYearDigitsOptions anos, bool allow13, const QDate &hoje,
                               bool obrigatoria)
{
    ResultadoCritCompet r;
    QString d = semBrancosAoFim(digitos);
    if (d.isEmpty()) {
        r.digitos = d;
        r.valores = DerivaCompetencia(d, anos);
        if (obrigatoria)
            r.valores.Mensagem = u"Competência deve ser informada."_s;
        return r;
    }
    // Blanks inside the text become zeros, so a blank followed by 32024 turns into 032024;
    // trailing blanks were already cut and count as missing.
    d.replace(u' ', u'0');
    Competencia &c = r.valores;
    const QString mm = d.left(2);
    c.Mes = quint16(leNumero(mm).value_or(0));

    const QString invalida = u"Competência inválida."_s;
    QString aaaa; // the year digits of the key and of the formatted text
    bool soDigitos = true; // always so behind the edit's mask, not for every caller
    for (QChar ch : d)
        soDigitos = soDigitos && ch >= u'0' && ch <= u'9';
    if (soDigitos && anos == TYearDigitsOptions::Two && d.size() == 4) {
        aaaa = d.mid(2, 2);
        // The dereference needs no test because soDigitos and the length guarantee two digits.
        c.Ano = amplia(*leNumero(aaaa));
    } else if (soDigitos && anos == TYearDigitsOptions::Four && d.size() == 6) {
        aaaa = d.mid(2, 4);
        c.Ano = quint16(*leNumero(aaaa));
    } else if (soDigitos && anos == TYearDigitsOptions::Four && d.size() == 4) {
        // A two-digit year is accepted where four are expected and is written back in full: 0324
        // becomes 032024.
        c.Ano = amplia(*leNumero(d.mid(2, 2)));
        aaaa = QString::number(c.Ano);
        d = mm + aaaa;
    }
    r.digitos = d;
    // An empty aaaa means that no accepted length matched or that some character was not a digit.
    if (aaaa.isEmpty()) {
        c.Ano = 0;
        c.Texto = falhaConversao().Texto;
        c.Mensagem = invalida;
        return r;
    }
    c.Texto = mm + u'/' + aaaa;
    // With two-digit years the key keeps them short although Ano is widened: 0324 gives Ano 2024
    // but Chave 2403.
    c.Chave = *leNumero(aaaa + mm);
    c.Mensagem = verificaLimites(c, allow13, hoje);
    return r;
}

QString CompetenciaDoCampo(const QString &campo, TMonthYearOrderOptions ordem, TYearDigitsOptions anos)
{
    if (ordem == TMonthYearOrderOptions::MY || campo.isEmpty())
        return campo;
    const int n = anoDigitos(anos);
    // A column value of 202403 becomes 032024.
    return campo.mid(n, 2) + campo.left(n);
}

QString CompetenciaParaCampo(const QString &digitos, TMonthYearOrderOptions ordem)
{
    if (ordem == TMonthYearOrderOptions::MY || digitos.isEmpty())
        return digitos;
    return digitos.mid(2) + digitos.left(2);
}

} // namespace qor

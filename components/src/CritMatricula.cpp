/*
 * Checks CNPJ, CPF and CEI registration numbers and computes their check digits. The Crit methods
 * trim spaces, test the length and then the content, and stop at the first failure, which falha
 * records in m_mensagem. The Calc methods take the number without its check digits and return
 * those digits, or an empty text when the base has the wrong length or a non-digit; CritCNPJ and
 * CritCpf rely on that to reject letters.
 */
#include "qor/CritMatricula.h"

#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace qor {

namespace {

// QChar::isDigit would also accept digits of other scripts, for which subtracting the code of 0
// does not give the digit's value.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool allDigits(QStringView s)
{
    for (QChar c : s)
        if (!isAsciiDigit(c))
            return false;
    return true;
}

// The text read as a whole number of decimal digits; nullopt when a character is not a digit.
std::optional<int> readNumber(QStringView s)
{
    // The empty test is needed because allDigits is true for an empty text. Nothing guards against
    // overflow here, as the callers pass six characters at most.
    if (s.isEmpty() || !allDigits(s))
        return std::nullopt;
    int n = 0;
    for (QChar c : s)
        n = n * 10 + (c.unicode() - u'0');
    return n;
}

// Blanks only: tabs and other white space are part of the number (and make it invalid).
QString trimBlanks(const QString &s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.mid(b, e - b);
}

// Modulus 11 digit with the weights 2..9 repeating from the rightmost digit leftwards.
int cnpjDigit(QStringView digits)
{
    int sum = 0;
    int weight = 2;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        sum += (digits[i].unicode() - u'0') * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int r = sum % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0.
    return r < 2 ? 0 : 11 - r;
}

} // namespace

bool TCritMatricula::falha(const QString &mensagem)
{
    m_mensagem = mensagem;
    return false;
}

QString TCritMatricula::CalcCNPJ(const QString &base)
{
    if (base.size() != 12 || !allDigits(base))
        return {};
    QString digits = base;
    // The second digit also covers the first, so the first must be appended before the second
    // call. For 000000000002 the first sum is 4, giving 7; the second is 7*2 + 2*3 = 20, remainder
    // 9, giving 2, so the result is 72.
    digits += QChar(u'0' + cnpjDigit(digits));
    digits += QChar(u'0' + cnpjDigit(digits));
    return digits.right(2);
}

QString TCritMatricula::CalcCpf(const QString &base)
{
    if (base.size() != 9 || !allDigits(base))
        return {};
    int s1 = 0;
    int s2 = 0;
    for (int i = 1; i <= 9; ++i) {
        const int d = base[i - 1].unicode() - u'0';
        // The weights run from 10 down to 2 for the first digit and from 11 down to 3 for the
        // second, where d1 then joins with weight 2. For 123456789 s1 is 210, remainder 1, so d1
        // is 0; s2 is 255, remainder 2, so d2 is 9.
        s1 += d * (11 - i);
        s2 += d * (12 - i);
    }
    int d1 = 11 - s1 % 11;
    if (d1 >= 10)
        d1 = 0;
    int d2 = 11 - (s2 + 2 * d1) % 11;
    if (d2 >= 10)
        d2 = 0;
    return QString(QChar(u'0' + d1)) + QChar(u'0' + d2);
}

QString TCritMatricula::CalcCei(const QString &base)
{
    static constexpr std::array<int, 11> weights{7, 4, 1, 8, 5, 2, 1, 6, 3, 7, 4};
    if (base.size() != 11 || !allDigits(base))
        return {};
    int s = 0;
    for (int i = 0; i < 11; ++i)
        s += (base[i].unicode() - u'0') * weights[size_t(i)];
    // The tens and units digits of the sum are added, and the result is what the units lack to
    // reach ten. For 30010000016 the sum is 21 + 8 + 7 + 24 = 60, t is 6 and the digit is 4.
    const int t = (s / 10) % 10 + s % 10;
    const int units = t % 10;
    return QString(QChar(u'0' + (units == 0 ? 0 : 10 - units)));
}

bool TCritMatricula::CritCNPJ(const QString &numero)
{
    // Cleared first, so that no message from an earlier call remains after a success.
    m_mensagem.clear();
    const QString s = trimBlanks(numero);
    if (s.size() != 14)
        return falha(u"CNPJ deve ter 14 caracteres."_s);
    const QString dv = CalcCNPJ(s.left(12));
    if (dv.isEmpty())
        return falha(u"CNPJ inválido."_s);
    if (dv != s.right(2))
        return falha(u"DV do CNPJ inválido."_s);
    // CalcCNPJ has already shown these four characters to be digits, so only the branch number
    // 0000 is refused here.
    if (readNumber(QStringView(s).mid(8, 4)) == 0)
        return falha(u"Código da Filial do CNPJ inválido."_s);
    return true;
}

bool TCritMatricula::CritCpf(const QString &numero)
{
    m_mensagem.clear();
    const QString s = trimBlanks(numero);
    if (s.size() != 11)
        return falha(u"CPF deve ter 11 caracteres."_s);
    // A CPF of one repeated digit satisfies the check-digit arithmetic, so it has to be refused
    // separately.
    if (isAsciiDigit(s[0]) && s == QString(11, s[0]))
        return falha(u"CPF Inválido."_s);
    const QString dv = CalcCpf(s.left(9));
    if (dv.isEmpty())
        return falha(u"CPF inválido."_s);
    if (dv != s.right(2))
        return falha(u"DV do CPF inválido."_s);
    return true;
}

bool TCritMatricula::CritCei(const QString &numero)
{
    m_mensagem.clear();
    const QString s = trimBlanks(numero);
    if (s.size() != 12)
        return falha(u"CEI deve ter 12 caracteres."_s);
    const QString invalido = u"CEI inválido."_s;
    const QStringView base = QStringView(s).left(11);
    const std::optional<int> regiao = readNumber(base.left(4));
    if (!regiao)
        return falha(invalido);
    // Below 3000 the first two digits cannot exceed 29, so what this really excludes is 00, that
    // is, values under 0100.
    if (*regiao < 3000) {
        const std::optional<int> uf = readNumber(base.left(2));
        if (!uf || *uf < 1 || *uf > 29)
            return falha(invalido);
    }
    if (*regiao == 3000)
        return falha(invalido);
    const std::optional<int> sequencia = readNumber(base.mid(4, 6));
    if (!sequencia || *sequencia == 0)
        return falha(invalido);
    if (!u"67890"_s.contains(base[10]))
        return falha(u"Código de atividade do CEI inválido."_s);
    // The tests above have covered all eleven base characters as digits, so CalcCei does not
    // return an empty text here.
    if (CalcCei(base.toString()) != s.right(1))
        return falha(u"DV do CEI inválido."_s);
    return true;
}

bool TCritMatricula::Crit(TTipo tipo, const QString &numero)
{
    switch (tipo) {
    case TTipo::CNPJ:
        return CritCNPJ(numero);
    case TTipo::CEI:
        return CritCei(numero);
    case TTipo::CPF:
        return CritCpf(numero);
    }
    // A value outside the enumerators is treated as a CNPJ, as in Tamanho.
    return CritCNPJ(numero);
}

QString TCritMatricula::Calc(TTipo tipo, const QString &base)
{
    switch (tipo) {
    case TTipo::CNPJ:
        return CalcCNPJ(base);
    case TTipo::CEI:
        return CalcCei(base);
    case TTipo::CPF:
        return CalcCpf(base);
    }
    return {};
}

int TCritMatricula::Tamanho(TTipo tipo)
{
    switch (tipo) {
    case TTipo::CNPJ:
        return 14;
    case TTipo::CEI:
        return 12;
    case TTipo::CPF:
        return 11;
    }
    return 14;
}

// Tamanho minus this gives the base length that Calc expects, for example 12 - 1 = 11 for a CEI.
int TCritMatricula::TamanhoDV(TTipo tipo) { return tipo == TTipo::CEI ? 1 : 2; }

// The Crit methods want the number without this punctuation: a CNPJ with its separators has 18
// characters and fails the length test.
QString TCritMatricula::Mascara(TTipo tipo)
{
    switch (tipo) {
    case TTipo::CNPJ:
        return u"99.999.999/9999-99"_s;
    case TTipo::CEI:
        return u"99.999.99999/99"_s;
    case TTipo::CPF:
        return u"999.999.999-99"_s;
    }
    return {};
}

QString TCritMatricula::NomeTipo(TTipo tipo)
{
    switch (tipo) {
    case TTipo::CNPJ:
        return u"CNPJ"_s;
    case TTipo::CEI:
        return u"CEI"_s;
    case TTipo::CPF:
        return u"CPF"_s;
    }
    return {};
}

} // namespace qor

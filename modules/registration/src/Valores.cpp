/*
 * Converts area and money-like values between text and numbers and judges typed or pasted input.
 * FormataValor does the final two-decimal layout, which FormataCampoFloat reuses after rounding,
 * and the separator is passed in so that text and parsing can agree.
 */
#include "vireo/registration/Valores.h"

#include "vireo/domain/NumberText.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace vireo::registration::Valores {

QString FormataValor(const QString &texto, QChar separador)
{
    const qsizetype pos = texto.indexOf(separador);
    // Decimals are padded or cut to two, not rounded: "12,5" becomes "12,50" and "12,345" becomes
    // "12,34".
    if (pos >= 0 && pos < texto.size() - 1)
        return texto.left(pos + 1) + texto.mid(pos + 1, 2).leftJustified(2, u'0');
    if (pos >= 0)
        return texto + u"00"_s;
    if (texto.isEmpty())
        return texto;
    // The separator actually in use: with "." a fixed "," would read back a hundred times larger.
    return texto + separador + u"00"_s;
}

// Text that cannot be parsed gives 0, the same as a typed zero.
double TextToValue(const QString &texto, const db::FormatSettings &formatos)
{
    return formatos.parseFloat(texto).value_or(0.0);
}

QString FormataCampoFloat(const db::Value &valor, QChar separador)
{
    if (db::isNull(valor))
        return u"0"_s + separador + u"00"_s;
    const double v = double(domain::VireoLib::Rounded(2, valor.toDouble()));
    QString texto = QString::number(v, 'f', 2);
    // Shortest form first ("12.5"), as the value's own text would be, then two decimals.
    while (texto.endsWith(u'0'))
        texto.chop(1);
    // Trimming stops at the point, so "100.00" is "100." here and keeps the zeros of its whole
    // part.
    if (texto.endsWith(u'.'))
        texto.chop(1);
    texto.replace(u'.', separador);
    return FormataValor(texto, separador);
}

bool AceitaTeclaArea(const QString &textoAtual, QChar tecla, QChar separador)
{
    // Refuses only a second separator; other keys pass this test.
    return !(tecla == separador && textoAtual.contains(separador));
}

AreaDoClipboard AvaliaClipboardArea(const QString &clipboard, const db::FormatSettings &formatos)
{
    if (clipboard.isEmpty())
        return AreaDoClipboard::Ignora;
    const std::optional<double> v = formatos.parseFloat(clipboard);
    if (!v)
        return AreaDoClipboard::Descarta;
    const long double centesimos = domain::VireoLib::Rounded(2, *v) * 10000.0L;
    // Rounding comes first, so 0.004 counts as zero and is ignored like a negative number, while
    // 0.01 is pasted.
    return std::llround(double(centesimos)) > 0 ? AreaDoClipboard::Cola : AreaDoClipboard::Ignora;
}

} // namespace vireo::registration::Valores

#include "vireo/domain/NumberText.h"

#include <array>
#include <charconv>
#include <string_view>

namespace vireo::domain::VireoLib {

bool IsNumber(QChar c) { return c >= u'0' && c <= u'9'; }

int LenSoNumeros(const QString &texto)
{
    int n = 0;
    for (QChar c : texto)
        if (IsNumber(c))
            ++n;
    return n;
}

QString SoNumeros(const QString &texto)
{
    QString out;
    out.reserve(texto.size());
    for (QChar c : texto)
        if (IsNumber(c))
            out += c;
    return out;
}

long double Rounded(unsigned decimais, long double valor)
{
    static constexpr std::array<long double, 5> passo = {1.0L, 0.1L, 0.01L, 0.001L, 0.0001L};
    const unsigned d = decimais < 4 ? decimais : 4;

    // Fixed notation with eight decimals; "inf" and "nan" have no separator and come back as
    // they are.
    std::array<char, 128> buf{};
    const auto written = std::to_chars(buf.data(), buf.data() + buf.size(), valor, std::chars_format::fixed, 8);
    if (written.ec != std::errc())
        return valor;
    const std::string_view texto(buf.data(), size_t(written.ptr - buf.data()));
    const size_t p = texto.find('.');
    if (p == std::string_view::npos)
        return valor;

    // The text up to the kept decimals, read back; the first dropped decimal decides.
    const std::string_view mantido = texto.substr(0, d == 0 ? p : p + d + 1);
    long double r = 0;
    std::from_chars(mantido.data(), mantido.data() + mantido.size(), r, std::chars_format::fixed);
    const char c = texto[p + d + 1];
    if (c < '5')
        return r;
    return valor >= 0 ? r + passo[d] : r - passo[d];
}

} // namespace vireo::domain::VireoLib

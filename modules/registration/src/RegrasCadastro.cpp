/*
 * Holds small rules for the registration screens: access levels, panel colours, accepted keys, and
 * the handling of CNPJ, CPF and pasted CEP text. The functions work from their arguments or
 * constants and keep no changing state.
 */
#include "vireo/registration/RegrasCadastro.h"

using namespace Qt::StringLiterals;

namespace vireo::registration::RegrasCadastro {

bool PodeEditar(int csAcesso) { return csAcesso > 1; }

// Exactly level 3, whereas PodeEditar takes every level above 1.
bool ColunasAuditoriaLiberadas(int csAcesso) { return csAcesso == 3; }

const QStringList &ColunasAuditoria()
{
    static const QStringList c{u"USUARIO"_s, u"DT_EMISSAO_ALVARA"_s, u"USUARIO_HABITESE"_s, u"DT_EMISSAO_HABITESE"_s};
    return c;
}

// A tag outside 1 to 3 has no colour here, and the empty optional lets the caller tell.
std::optional<unsigned> CorDoPainel(int tag, bool podeEditar)
{
    switch (tag) {
    case 1: return podeEditar ? 0x375938u : 0x942730u;
    case 2: return podeEditar ? 0xB1CA93u : 0xB66369u;
    case 3: return podeEditar ? 0xD7CE66u : 0x874777u;
    default: return std::nullopt;
    }
}

unsigned CorDoTituloPreview() { return 0x336699u; }

// Backspace must pass too, or typing could not be corrected.
bool AceitaTeclaCep(QChar tecla) { return (tecla >= u'0' && tecla <= u'9') || tecla == u'\b'; }

bool AceitaTeclaTelefone(QChar tecla)
{
    return AceitaTeclaCep(tecla) || tecla == u'(' || tecla == u')' || tecla == u'-';
}

QString FormataCnpjCpf(const QString &id)
{
    // Any length but 14 takes the CPF mask: a short id is filled with blanks and a longer one is
    // cut after 11 characters.
    const QString mascara = id.size() == 14 ? u"99.999.999/9999-99"_s : u"999.999.999-99"_s;
    QString r;
    qsizetype i = 0;
    for (const QChar m : mascara) {
        if (m == u'9') {
            r += i < id.size() ? id.at(i) : u' ';
            ++i;
        } else {
            r += m;
        }
    }
    return r;
}

QString TipoCnpjCpf(const QString &csTipResp) { return csTipResp == u"1"_s ? u"CNPJ"_s : u"CPF"_s; }

bool ClipboardTrazCep(const QString &clipboard, const QString &cepAtual)
{
    const QString t = clipboard.trimmed();
    if (t.isEmpty() || t == cepAtual)
        return false;
    bool ok = false;
    // The whole text must be a positive number: "01310100" passes, "01310-100" does not.
    const qlonglong v = t.toLongLong(&ok);
    return ok && v > 0;
}

} // namespace vireo::registration::RegrasCadastro

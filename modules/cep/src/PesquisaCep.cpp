/*
 * Turns the three search texts into one parameterised SELECT on TAB_CEP. The filled ones become
 * conditions joined by AND, and SQL pieces and parameters are then appended in the same pass, so
 * each "?" meets its own value. With nothing filled the statement has no WHERE and reads the whole
 * table.
 */
#include "vireo/cep/PesquisaCep.h"

using namespace Qt::StringLiterals;

namespace vireo::cep {

namespace {

// Room for the box's text and the "%" added around it.
QString parametroLargo(int largura) { return u"CAST(? AS VARCHAR(%1))"_s.arg(largura + 2); }

PesquisaCep::Condicao prefixo(const QString &coluna, const QString &texto)
{
    // "80" stays a STARTING WITH search, while "8%50" becomes LIKE with the parameter "8%50%".
    if (PesquisaCep::temCaractereDePadrao(texto))
        return {coluna, PesquisaCep::Forma::Padrao, texto + u'%'};
    return {coluna, PesquisaCep::Forma::Prefixo, texto};
}

} // namespace

const QStringList &PesquisaCep::colunas()
{
    static const QStringList c{u"NU_CEP"_s,    u"ID_TIPO_LOGR"_s,
                               u"TE_DESCRICAO_CEP"_s, u"NM_BAIRRO"_s,
                               u"SG_UF"_s,     u"ID_MUNI_PREV"_s,
                               u"ID_PAF"_s};
    return c;
}

bool PesquisaCep::temCaractereDePadrao(const QString &texto)
{
    return texto.contains(u'%') || texto.contains(u'_');
}

// One sufficiently long text is enough: "8" alone is refused, but passes beside "41250". The check
// is left to the caller, as comando does not make it.
bool PesquisaCep::podePesquisar() const
{
    return cep.size() > 1 || logradouro.size() > 2 || municipio.size() > 1;
}

bool PesquisaCep::vazia() const { return cep.isEmpty() && logradouro.isEmpty() && municipio.isEmpty(); }

PesquisaCep::Comando PesquisaCep::comando() const
{
    Comando c;
    // Each text is cut to its column's limit, so that with up to two "%" it still fits the CAST.
    if (!cep.isEmpty())
        c.condicoes.push_back(prefixo(u"NU_CEP"_s, cep.left(TamanhoCep)));
    if (!logradouro.isEmpty())
        c.condicoes.push_back({u"TE_DESCRICAO_CEP"_s, Forma::Contem,
                               u'%' + logradouro.left(TamanhoLogradouro) + u'%'});
    if (!municipio.isEmpty())
        c.condicoes.push_back(prefixo(u"ID_MUNI_PREV"_s, municipio.left(TamanhoMunicipio)));

    QStringList onde;
    for (const Condicao &k : c.condicoes) {
        const int largura = k.coluna == u"NU_CEP"   ? TamanhoCep
                            : k.coluna == u"ID_MUNI_PREV" ? TamanhoMunicipio
                                                          : TamanhoLogradouro;
        onde << k.coluna + (k.forma == Forma::Prefixo ? u" STARTING WITH "_s : u" LIKE "_s)
                    + parametroLargo(largura);
        c.parametros.push_back(k.parametro);
    }
    c.sql = u"SELECT "_s + colunas().join(u", "_s) + u" FROM TAB_CEP"_s;
    if (!onde.isEmpty())
        c.sql += u" WHERE "_s + onde.join(u" AND "_s);
    return c;
}

} // namespace vireo::cep

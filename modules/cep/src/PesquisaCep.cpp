#include "vireo/cep/PesquisaCep.h"

namespace vireo::cep {

namespace {

// Room for the box's text and the "%" added around it.
QString parametroLargo(int largura) { return QStringLiteral("CAST(? AS VARCHAR(%1))").arg(largura + 2); }

PesquisaCep::Condicao prefixo(const QString &coluna, const QString &texto)
{
    if (PesquisaCep::temCaractereDePadrao(texto))
        return {coluna, PesquisaCep::Forma::Padrao, texto + u'%'};
    return {coluna, PesquisaCep::Forma::Prefixo, texto};
}

} // namespace

const QStringList &PesquisaCep::colunas()
{
    static const QStringList c{QStringLiteral("NU_CEP"),    QStringLiteral("ID_TIPO_LOGR"),
                               QStringLiteral("TE_DESCRICAO_CEP"), QStringLiteral("NM_BAIRRO"),
                               QStringLiteral("SG_UF"),     QStringLiteral("ID_MUNI_PREV"),
                               QStringLiteral("ID_PAF")};
    return c;
}

bool PesquisaCep::temCaractereDePadrao(const QString &texto)
{
    return texto.contains(u'%') || texto.contains(u'_');
}

bool PesquisaCep::podePesquisar() const
{
    return cep.size() > 1 || logradouro.size() > 2 || municipio.size() > 1;
}

bool PesquisaCep::vazia() const { return cep.isEmpty() && logradouro.isEmpty() && municipio.isEmpty(); }

PesquisaCep::Comando PesquisaCep::comando() const
{
    Comando c;
    if (!cep.isEmpty())
        c.condicoes.push_back(prefixo(QStringLiteral("NU_CEP"), cep.left(TamanhoCep)));
    if (!logradouro.isEmpty())
        c.condicoes.push_back({QStringLiteral("TE_DESCRICAO_CEP"), Forma::Contem,
                               u'%' + logradouro.left(TamanhoLogradouro) + u'%'});
    if (!municipio.isEmpty())
        c.condicoes.push_back(prefixo(QStringLiteral("ID_MUNI_PREV"), municipio.left(TamanhoMunicipio)));

    QStringList onde;
    for (const Condicao &k : c.condicoes) {
        const int largura = k.coluna == u"NU_CEP"   ? TamanhoCep
                            : k.coluna == u"ID_MUNI_PREV" ? TamanhoMunicipio
                                                          : TamanhoLogradouro;
        onde << k.coluna + (k.forma == Forma::Prefixo ? QStringLiteral(" STARTING WITH ") : QStringLiteral(" LIKE "))
                    + parametroLargo(largura);
        c.parametros.push_back(k.parametro);
    }
    c.sql = QStringLiteral("SELECT ") + colunas().join(QStringLiteral(", ")) + QStringLiteral(" FROM TAB_CEP");
    if (!onde.isEmpty())
        c.sql += QStringLiteral(" WHERE ") + onde.join(QStringLiteral(" AND "));
    return c;
}

} // namespace vireo::cep

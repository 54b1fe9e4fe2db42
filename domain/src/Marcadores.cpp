/*
 * Builds the list of markers that a text can contain: the columns of the view V_DADOS_IMPRESSAO
 * plus a fixed set of calculated ones. The columns are sorted by name, then each calculated marker
 * is inserted in front of the neighbour it names.
 */
#include "vireo/domain/Marcadores.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vireo::domain::Marcadores {

const std::vector<MarcadorCalculado> &calculados()
{
    // The order of the entries matters, because a neighbour can itself be calculated:
    // DATA_ALVARA_EXTENSO goes before DATA_EXTENSO, which must already be in the list by then.
    static const std::vector<MarcadorCalculado> c{
        {u"HORA"_s, u"Hora do Sistema no formato (hh:mm:ss)"_s, u"IDENTIFICACAO_OBRA"_s},
        {u"DATA_EXTENSO"_s, u"Data do Sistema por extenso"_s, u"DATA_FIM_OBRA"_s},
        {u"DATA_ALVARA_EXTENSO"_s, u"Data do Alvará por extenso"_s, u"DATA_EXTENSO"_s},
        {u"DATA_ABREVIADA"_s, u"Data do Sistema no formato (DD/MM/AAAA)"_s, u"DATA_ALVARA"_s},
        {u"DATA_HABITESE_EXTENSO"_s, u"Data do Habite-se por extenso"_s, u"DATA_INICIO_OBRA"_s},
        {u"AREA_TOTAL"_s, u"Área Total do Imóvel"_s, u"BAIRRO_CONSTRUTOR"_s},
    };
    return c;
}

bool ehCalculado(const QString &nome)
{
    const auto &c = calculados();
    return std::any_of(c.begin(), c.end(), [&](const MarcadorCalculado &m) { return m.nome == nome; });
}

// The form a marker has inside a text: HORA becomes <#HORA>.
QString texto(const QString &nome) { return u"<#"_s + nome + u'>'; }

std::vector<Marcador> lista(std::vector<Marcador> colunas)
{
    std::sort(colunas.begin(), colunas.end(), [](const Marcador &a, const Marcador &b) { return a.nome < b.nome; });
    for (const MarcadorCalculado &m : calculados()) {
        // Searched again for each marker, since an insertion invalidates iterators into the
        // vector.
        const auto antes = std::find_if(colunas.begin(), colunas.end(),
                                        [&](const Marcador &c) { return c.nome == m.antesDe; });
        // Without its neighbour the marker goes to the end, so that the list still offers it.
        colunas.insert(antes, Marcador{m.nome, m.descricao});
    }
    return colunas;
}

std::vector<Marcador> lista(db::Database &db)
{
    std::vector<Marcador> colunas;
    const auto rows = db.queryAll(u"SELECT RDB$FIELD_NAME, RDB$DESCRIPTION FROM RDB$RELATION_FIELDS "
                                  u"WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_NAME"_s,
                                  {u"V_DADOS_IMPRESSAO"_s});
    // System table names come padded with blanks; untrimmed, they would not equal the neighbour
    // names.
    for (const db::Row &r : rows)
        colunas.push_back(Marcador{r.at(0).toString().trimmed(), r.at(1).toString()});
    return lista(std::move(colunas));
}

} // namespace vireo::domain::Marcadores

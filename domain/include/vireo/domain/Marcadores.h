#pragma once

#include "vireo/db/Database.h"

#include <QString>

#include <vector>

// The markers a document template may hold: "<#" + a name + ">". The names are the columns of
// V_DADOS_IMPRESSAO and six values computed when the document is filled. The document filler
// and the configuration window's list of markers both take them from here.
namespace vireo::domain::Marcadores {

struct Marcador
{
    QString nome;      // without "<#" and ">"
    QString descricao;
};

// The six computed markers, in the order in which the list inserts them, each with the marker
// before which it goes in the list.
struct MarcadorCalculado
{
    QString nome;
    QString descricao;
    QString antesDe;
};
const std::vector<MarcadorCalculado> &calculados();
bool ehCalculado(const QString &nome);

// The marker text of a name: "<#NOME>".
QString texto(const QString &nome);

// The list shown to template writers: the columns (ordered by name) with the six computed
// markers inserted, each just before its neighbour when that one is in the list.
std::vector<Marcador> lista(std::vector<Marcador> colunas);
// The same from the database's catalogue, with the descriptions stored for the view's columns.
std::vector<Marcador> lista(db::Database &db);

} // namespace vireo::domain::Marcadores

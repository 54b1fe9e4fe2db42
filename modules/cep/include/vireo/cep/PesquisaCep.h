#pragma once

#include "vireo/db/Value.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vireo::cep {

// What the lookup's three boxes ask for, and the statement that finds it in TAB_CEP.
//
// A code prefix without pattern characters is searched with STARTING WITH, which the engine
// answers through the column's index (a LIKE with a parameter never uses one); a text holding
// "%" or "_" keeps its LIKE meaning. The street is always searched anywhere in the name. The
// typed texts travel as parameters cast wide enough for the box's full width plus the added
// "%", so a full box never overflows the column's own width.
struct PesquisaCep
{
    QString cep;        // code prefix, at most 8 characters
    QString logradouro; // a piece of the street name, at most 70 characters
    QString municipio;  // municipality code prefix, at most 5 characters

    static constexpr int TamanhoCep = 8;
    static constexpr int TamanhoLogradouro = 70;
    static constexpr int TamanhoMunicipio = 5;

    // How one box is compared.
    enum class Forma { Prefixo, Padrao, Contem };
    struct Condicao
    {
        QString coluna;
        Forma forma;
        QString parametro; // the value passed for the condition's parameter
    };
    struct Comando
    {
        QString sql;
        std::vector<db::Value> parametros;
        std::vector<Condicao> condicoes; // in the statement's order
    };

    // The rule of the "Pesquisar" button: more than 1 character of code, more than 2 of
    // street, or more than 1 of municipality.
    bool podePesquisar() const;
    // All three boxes empty: a search does nothing.
    bool vazia() const;
    // The statement for the boxes that are not empty, joined with AND (code, street,
    // municipality), selecting the seven columns of the table.
    Comando comando() const;

    static bool temCaractereDePadrao(const QString &texto);
    // The seven columns in the result's order.
    static const QStringList &colunas();
};

} // namespace vireo::cep

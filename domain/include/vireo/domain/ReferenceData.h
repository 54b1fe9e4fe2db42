#pragma once

#include "vireo/db/Database.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace vireo::domain {

using namespace Qt::StringLiterals;

struct CodigoDiverso
{
    QString csTab;
    QString csElem;
    QString nmElem;
};

struct Municipio
{
    QString idMunic; // 6 characters; the first five are the municipality code
    QString nmMunic;
};

struct CepRow
{
    QString nuCep;          // 8 digits
    QString idTipoLogr;     // street type
    QString teDescricaoCep; // street
    QString nmBairro;
    QString sgUf;
    QString idMuniPrev;     // 5-character municipality code
    QString idPaf;          // social-security office
};

// The reference tables a new database arrives with: the code lists of TAB_COD_DIV, and a
// postal-code sample (TAB_MUNI, TAB_CEP) for a made-up municipality and a few around it.
// The sample is generated from a fixed seed, so every new database gets the same one; it
// stands in until the city hall loads the official table with the outside update program.
class ReferenceData
{
public:
    static constexpr std::uint32_t SementePadrao = 20261222;

    static const std::vector<CodigoDiverso> &codigosDiversos();
    static const std::vector<Municipio> &municipios();
    // The municipality the sample centres on (the first of municipios()).
    static const Municipio &municipioPrincipal();
    static QString ufAmostra() { return u"PR"_s; }
    static std::vector<CepRow> amostraCep(std::uint32_t semente = SementePadrao);
    // The given names and surnames the sample's street names are made of.
    static const QStringList &prenomes(bool femininos);
    static const QStringList &sobrenomes();

    // The VIREO_INI item that says the postal-code table is a sample, and its text.
    static QString itemAmostra() { return u"AMOSTRA_TAB_CEP"_s; }
    static QString notaAmostra();

    // Fills TAB_COD_DIV, TAB_MUNI and TAB_CEP and writes the sample's note, in one
    // transaction with one prepared statement per table.
    static void carrega(db::Database &db);
};

} // namespace vireo::domain

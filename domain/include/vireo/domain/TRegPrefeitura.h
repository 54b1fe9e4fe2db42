#pragma once

#include <QString>

namespace vireo::domain {

// The city hall record (the row of PREFEITURA). Every text is empty and both flags are
// false when the table has no row.
struct TRegPrefeitura
{
    QString IdPrefeitura;   // ID_PREFEITURA, the city hall's CNPJ
    QString Codigo;         // CODIGO
    QString NmPrefeitura;   // NM_PREFEITURA
    QString NmEndereco;     // NM_ENDERECO
    QString NuEndereco;     // NU_ENDERECO
    QString ComplEndereco;  // COMPL_ENDERECO
    QString NmBairro;       // NM_BAIRRO
    QString NuCep;          // NU_CEP
    QString IdMunicipio;    // ID_MUNICIPIO
    QString NmCidade;       // NM_CIDADE
    QString CsUf;           // CS_UF
    QString NuTelefone;     // NU_TELEFONE
    QString TeEmail;        // TE_EMAIL
    QString IdDepartamento; // ID_DEPARTAMENTO
    bool SeqAlvara = false;   // CS_SEQ_ALVARA is "T": permit numbers are drawn from GEN_ALVARA
    bool SeqHabitese = false; // CS_SEQ_HABITESE is "T": certificate numbers are drawn from GEN_HABITESE
};

} // namespace vireo::domain

#pragma once

#include <QString>

namespace vireo::domain {

// What the postal-code lookup (CriticaCep) found for a code; every field is text.
struct rCep
{
    QString IdTipoLogr;     // TAB_CEP.ID_TIPO_LOGR, the street type
    QString NmBairro;       // TAB_CEP.NM_BAIRRO, the district
    QString TeDescricaoCep; // TAB_CEP.TE_DESCRICAO_CEP, the street; empty when it is the district
    QString SgUf;           // TAB_CEP.SG_UF
    QString IdPaf;          // TAB_CEP.ID_PAF
    QString IdMuniPrev;     // TAB_CEP.ID_MUNI_PREV, the 5-character municipality code
    QString NmMunic;        // TAB_MUNI.NM_MUNIC of that municipality, or empty
};

} // namespace vireo::domain

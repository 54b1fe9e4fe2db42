#pragma once

#include <QString>

namespace vireo::exportacao {

// One field of a line of the export file. Tipo: 'V' text, 'N' number, 'D' date, 'H' time,
// 'C' month of reference, 'X' a span over other fields that is never written. Inicio counts
// from 1. Marca is kept with the layout and read by nobody.
struct rCampos
{
    const char16_t *Nome;
    char Tipo;
    int Inicio;
    int Tamanho;
    int Decimais;
    int Marca;

    QString nome() const { return QString::fromUtf16(Nome); }
};

} // namespace vireo::exportacao

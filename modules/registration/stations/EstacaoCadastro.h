#pragma once

#include "vireo/db/ConnectionParams.h"

#include <QString>

namespace vireo::registration::estacao {

// What one workstation did: works saved, saves that were refused or failed (each with its
// message) and saves that took another number than the one proposed (each told to the clerk).
struct Resultado
{
    int salvas = 0;
    int habiteses = 0;
    int erros = 0;
    int avisos = 0;
    double segundos = 0;
};

// A clerk at one workstation who registers works as fast as the workflow lets: each with a
// new owner (number prefix + index), its link, a proposed permit number and one certificate
// with a proposed number. A save that fails is shown (counted) and pressed again.
Resultado registraObras(const db::ConnectionParams &params, const QString &prefixo, int quantas);

} // namespace vireo::registration::estacao

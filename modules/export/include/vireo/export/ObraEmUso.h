#pragma once

#include "vireo/Error.h"

namespace vireo::exportacao {

using namespace Qt::StringLiterals;

// A work to be marked is held by another transaction: an export running on another
// workstation, or a registration being saved.
class ObraEmUso : public vireo::Error
{
public:
    explicit ObraEmUso(int idObra)
        : vireo::Error(u"A obra (%1) está em uso em outra estação (uma exportação em andamento ou uma "
                        "alteração do cadastro). Aguarde o término e exporte novamente."_s
                           .arg(idObra))
    {
    }
};

} // namespace vireo::exportacao

#pragma once

#include "vireo/domain/Criticas.h"

namespace kvx {
class KvxQuery;
}

// The record rules of Criticas.h with the framework's error box: the message of the first
// rule that fails is shown and false returned.
namespace vireo::domain::VireoLib {

// The owner's rules on the current row of a data set over RESPONSAVEL (the row being edited
// while editing); the data set is left as it is.
bool CriticaResponsavel(const kvx::KvxQuery &responsavel);
bool CriticaResponsavel(const CamposRegistro &responsavel);

// The work's rules on the current row of a data set over OBRA (see VerificaObra).
bool CriticaObra(const kvx::KvxQuery &obra, const QString &qualificacao);
bool CriticaObra(const CamposRegistro &obra, const QString &qualificacao);

} // namespace vireo::domain::VireoLib

/*
 * Runs the record checks and shows a failed one to the user. The message returned by
 * VerificaResponsavel or VerificaObra goes through mostra, which turns it into an error display
 * and a bool: true for a record that passed.
 */
#include "vireo/domain/CriticasComMensagem.h"

#include "kvx/KvxQuery.h"
#include "kvx/Messages.h"
#include "vireo/domain/CamposDoDataSet.h"

namespace vireo::domain::VireoLib {

namespace {

bool mostra(const QString &mensagem)
{
    if (mensagem.isEmpty())
        return true;
    kvx::ShowError(mensagem);
    return false;
}

} // namespace

bool CriticaResponsavel(const CamposRegistro &responsavel) { return mostra(VerificaResponsavel(responsavel)); }

bool CriticaObra(const CamposRegistro &obra, const QString &qualificacao)
{
    return mostra(VerificaObra(obra, qualificacao));
}

// Wrapping the query in CamposDoDataSet selects the CamposRegistro overload, so both kinds of
// caller share the same rules.
bool CriticaResponsavel(const kvx::KvxQuery &responsavel) { return CriticaResponsavel(CamposDoDataSet(responsavel)); }

bool CriticaObra(const kvx::KvxQuery &obra, const QString &qualificacao)
{
    return CriticaObra(CamposDoDataSet(obra), qualificacao);
}

} // namespace vireo::domain::VireoLib

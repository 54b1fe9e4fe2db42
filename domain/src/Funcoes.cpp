#include "vireo/domain/Funcoes.h"

#include "vireo/domain/VireoLib.h"

// The same statements as VireoLib's; only the rules for a missing generator differ. Unquoted
// names are case-insensitive in dialect 1, so they need no upper-casing.
namespace vireo::domain::Funcoes {

bool ExisteGenerator(const QString &nome) { return VireoLib::ExisteGenerator(nome); }

std::int32_t PegaGenerator(const QString &nome)
{
    if (!ExisteGenerator(nome))
        return 0;
    return VireoLib::PegaGenerator(nome, false);
}

bool AlteraGenerator(const QString &nome, std::int32_t valor)
{
    if (!ExisteGenerator(nome))
        return false;
    VireoLib::AlteraGenerator(nome, valor);
    return true;
}

} // namespace vireo::domain::Funcoes

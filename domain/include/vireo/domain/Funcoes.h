#pragma once

#include <QString>

#include <cstdint>

// Generator helpers of the Funcoes unit, used by the configuration view and the backup
// module, on VireoLib's. They differ from VireoLib's on purpose: a missing generator is not
// an error here, and reading never advances the generator. Same rules as VireoLib: the
// application's open database, no transaction of their own, plain names only.
namespace vireo::domain::Funcoes {

// True when the generator exists; the name is compared without regard to case.
bool ExisteGenerator(const QString &nome);
// The generator's current value, or 0 when it does not exist.
std::int32_t PegaGenerator(const QString &nome);
// Sets the generator; false (and nothing done) when it does not exist.
bool AlteraGenerator(const QString &nome, std::int32_t valor);

} // namespace vireo::domain::Funcoes

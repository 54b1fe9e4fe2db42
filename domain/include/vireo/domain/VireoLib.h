#pragma once

#include "vireo/domain/TRegPrefeitura.h"
#include "vireo/domain/TRegUser.h"

#include <QString>

#include <cstdint>

// Database helpers of the VireoLib unit. They all work on the application's open database
// (the first database registered with db::Session) and start no transaction of their own:
// inside the connection-wide transaction (Database::startWork) they take part in it,
// otherwise each runs in a transaction of its own that is committed at once. Database errors
// reach the caller as db::FbError. Names of generators, tables and columns are put into the
// SQL text as they are given and must be plain identifiers (else db::DbUsageError); values
// go in as quoted literals.
namespace vireo::domain::VireoLib {

// True when the generator exists; the name is compared without regard to case.
bool ExisteGenerator(const QString &nome);
// Creates the generator with the start value unless it exists (an existing generator keeps
// its value); true when the generator exists afterwards.
bool CriaGenerator(const QString &nome, std::int32_t valorInicial);
// The generator's value after adding 1 (incrementa) or 0 to it. A missing generator raises
// the database's error.
std::int32_t PegaGenerator(const QString &nome, bool incrementa);
// Sets the generator; no existence check (a missing generator raises the database's error).
void AlteraGenerator(const QString &nome, std::int32_t valor);

// The city hall record: the first row of PREFEITURA, or an empty record.
TRegPrefeitura PegaDadosPrefeitura();

// The largest value of the column in the table, 0 when the table is empty.
std::int32_t PegaMaiorValorCampo(const QString &tabela, const QString &campo);
// True when the view exists (the name is upper-cased).
bool ExisteView(const QString &nome);
// True when the table or view has the column (compared without regard to case); reads the
// column list only, no rows.
bool ExisteCampo(const QString &tabela, const QString &campo);
// Stores the text as the column's description (rdb$description of the column).
void AtualizaDescricao(const QString &tabela, const QString &campo, const QString &descricao);

} // namespace vireo::domain::VireoLib

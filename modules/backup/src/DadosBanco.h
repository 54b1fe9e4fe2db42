#pragma once

#include "vireo/db/Transaction.h"

#include <QString>

#include <cstdint>
#include <optional>

// Reads of the register that a copy and a restore make inside their own transaction.
namespace vireo::backup::detail {

struct Prefeitura
{
    QString cnpj;
    QString departamento;
};

bool existeGenerator(db::Transaction &tr, const QString &nome);
// The current value, 0 when the generator does not exist.
std::int32_t valorGenerator(db::Transaction &tr, const QString &nome);
// VERSAO_BANCO of VIREO_INI; -1 when missing.
std::int32_t versaoBanco(db::Transaction &tr);
Prefeitura prefeitura(db::Transaction &tr);
// Attachments to the database other than this one.
int outrasConexoes(db::Transaction &tr);

} // namespace vireo::backup::detail

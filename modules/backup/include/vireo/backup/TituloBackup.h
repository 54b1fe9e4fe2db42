#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace vireo::backup {

using namespace Qt::StringLiterals;

// The title of a copy: "Backup do VireoPref - " + CNPJ (14) + department (55) + " - B." +
// schema version + "#A" + GEN_ALVARA + "#H" + GEN_HABITESE. Older copies lack the city hall
// or the two numbers.
struct TituloBackup
{
    static QString prefixo() { return u"Backup do VireoPref - "_s; }

    bool temPrefeitura = false; // the title is longer than 90 characters
    QString cnpj;               // the 14 characters after the prefix, as stored
    QString departamento;       // the 55 after those, trimmed
    bool temVersao = false;     // the title has "B."
    QString versao;
    bool temNumeros = false;    // the title has "#A"
    std::int32_t alvara = 0;
    std::int32_t habitese = 0;

    static QString monta(const QString &cnpj, const QString &departamento, std::int32_t versao, std::int32_t alvara,
                         std::int32_t habitese);
    // Nothing for a title that is not one of this system's copies. The version and the
    // numbers are read after the fixed-width city hall part, so a department holding "B."
    // or "#A" cannot change them.
    static std::optional<TituloBackup> interpreta(const QString &titulo);
};

} // namespace vireo::backup

#pragma once

#include "vireo/db/Database.h"

#include <QDate>
#include <QString>

#include <cstdint>

namespace vireo::domain {

// What a sample register holds once written.
struct ResumoExemplo
{
    int obras = 0;
    int responsaveis = 0;
    int alvaras = 0;
    int habitesesParciais = 0;
    int habitesesTotais = 0;
};

// A sample register for a new database: the city hall of the postal sample's main
// municipality and a number of works with their owners, links, permits and partial or total
// certificates, spread over the two years up to a reference day, which is also the day its
// postal table counts as updated (DT_ATU_CEP). The same count, seed and
// reference day always give the same rows, so benchmarks and tests can rely on them; every
// owner and work passes the register's rules and every CPF and CNPJ has valid check digits.
class RegistroExemplo
{
public:
    static constexpr int ObrasPadrao = 200;
    static constexpr std::uint32_t SementePadrao = 20261222;

    // Writes the sample into a database that has its reference data but no register yet
    // (no city hall, no work), in one transaction: on any error nothing is written and the
    // error passes on. usuario is the login recorded as the one who issued the documents.
    static ResumoExemplo grava(db::Database &db, int obras, const QString &usuario,
                               const QDate &referencia = QDate::currentDate(),
                               std::uint32_t semente = SementePadrao);
};

} // namespace vireo::domain

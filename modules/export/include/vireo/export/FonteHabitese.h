#pragma once

#include "vireo/db/Database.h"

#include <optional>

namespace vireo::exportacao {

// Where the certificate line of a work comes from: the work's certificate with the latest
// date, as a row of NUMERO_HABITESE, DATA_HABITESE, AREA_HABITESE, TIPO_HABITESE.
class FonteHabitese
{
public:
    virtual ~FonteHabitese() = default;
    virtual std::optional<db::Row> ultimoHabitese(int idObra) = 0;
};

} // namespace vireo::exportacao

#pragma once

#include "vireo/db/Database.h"

#include <QString>

#include <vector>

namespace vireo::cep {

// A row of the municipality list the lookup's picker offers.
struct Municipio
{
    QString idMunic;  // TAB_MUNI.ID_MUNIC, up to 6 characters
    QString nmMunic;  // TAB_MUNI.NM_MUNIC
    QString codMunic; // the first five characters of the code, what the postal table keeps
};

// The municipality list of TAB_MUNI.
class Municipios
{
public:
    static QString sql();
    // Every municipality, in the order the picker shows them (by name, then code).
    static std::vector<Municipio> le(db::Database &db);
};

} // namespace vireo::cep

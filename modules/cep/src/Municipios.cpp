#include "vireo/cep/Municipios.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vireo::cep {

QString Municipios::sql() { return u"SELECT ID_MUNIC, NM_MUNIC\nFROM TAB_MUNI Tab_muni"_s; }

std::vector<Municipio> Municipios::le(db::Database &db)
{
    std::vector<Municipio> lista;
    for (const db::Row &r : db.queryAll(sql())) {
        const QString id = r[0].toString();
        lista.push_back({id, r[1].toString(), id.left(5)});
    }
    // Sorted here rather than by the engine: the list is small and the statement stays the
    // one the table was always read with.
    std::sort(lista.begin(), lista.end(), [](const Municipio &a, const Municipio &b) {
        const int c = QString::localeAwareCompare(a.nmMunic, b.nmMunic);
        return c != 0 ? c < 0 : a.idMunic < b.idMunic;
    });
    return lista;
}

} // namespace vireo::cep

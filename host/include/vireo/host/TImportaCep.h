#pragma once

#include "vireo/db/Database.h"

class QWidget;

namespace vireo::host {

// The host's "Atualização" of the postal table: it points the user to the outside program as
// always, and offers to load the table from a text file in the import layout instead, with a
// progress window. Returns true when the table was written.
class TImportaCep
{
public:
    static bool Executa(QWidget *parent, db::Database &db);

    static QString textoAtualizacao();
};

} // namespace vireo::host

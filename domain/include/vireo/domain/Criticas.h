#pragma once

#include "vireo/domain/CamposRegistro.h"
#include "vireo/domain/rCep.h"

#include <QDateTime>
#include <QString>

// Validation rules of owners and works, shared by every module. The record rules stop at
// the first rule that fails: VerificaResponsavel and VerificaObra return its message (empty
// when every rule holds); CriticaResponsavel and CriticaObra, which show it in the framework's
// error box, are in the widget part (CriticasComMensagem.h). Lookups run on the application's
// open database; database errors reach the caller. Codes typed by users go into the
// statements as parameters.
namespace vireo::domain::VireoLib {

// The owner's rules on a record of RESPONSAVEL (CamposDoDataSet: the current row of a data
// set, the row being edited while editing).
QString VerificaResponsavel(const CamposRegistro &responsavel);

// The work's rules on a record of OBRA. qualificacao: the link qualification of the work's
// owner (VINCULO.TP_QUALIFIC_KELM); any code but "51" requires the construction company, an
// empty code skips that block.
QString VerificaObra(const CamposRegistro &obra, const QString &qualificacao);

// The message for a date field (empty when acceptable). A null date is empty; a null
// earliest date means none.
QString CriticaData(const QString &legenda, const QDateTime &data, const QDateTime &minima, bool obrigatoria,
                    bool futuraPermitida);

// Looks the code up in TAB_CEP. Not found: "CEP inexistente." and cep is left as it was.
// Found: cep is filled, and the message is empty unless its municipality is unknown.
QString CriticaCep(const QString &codigo, rCep &cep);
// The name of the municipality whose 5-character code is given, or empty.
QString PegaNomeMunicipio(const QString &codigo);
// True when the postal table knows the municipality (the code's first five characters).
bool MunicipioValido(const QString &codigo);
// How many certificates the work has.
int TemHabitese(int idObra);

} // namespace vireo::domain::VireoLib

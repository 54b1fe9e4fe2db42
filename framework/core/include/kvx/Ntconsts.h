/*
 * Portuguese texts for buttons, questions and errors, kept as inline constants so that the sources
 * including them share one object per text. The _s suffix makes them QString values and needs the
 * using-directive below, which also holds for other code in namespace kvx that includes this
 * header.
 */
#pragma once

#include <QString>

// The framework's resource texts. The %s in a text stands for a component's name.
namespace kvx {

using namespace Qt::StringLiterals;

inline const QString SFirstRecord = u"Primeiro registro"_s;
inline const QString SPriorRecord = u"Registro anterior"_s;
inline const QString SNextRecord = u"Próximo registro"_s;
inline const QString SLastRecord = u"Último registro"_s;
inline const QString SInsertRecord = u"Novo registro"_s;
inline const QString SDeleteRecord = u"Apaga registro"_s;
inline const QString SPostEdit = u"Salva registro"_s;
inline const QString SCancelEdit = u"Cancela alterações"_s;
inline const QString SSetQBE = u"Entra em modo de consulta por exemplo (QBE)"_s;
inline const QString SExecQBE = u"Executa a consulta"_s;
inline const QString SDeleteRecordQuestion = u"Apagar registro?"_s;
// Shown by KvxClientDataSet both when a typed key is already in memory and when the database
// refuses an insert or update for the same reason.
inline const QString SKeyViolation = u"Registro já existe"_s;
inline const QString SRecordDeleted = u"Registro já excluído"_s;
// Shown when the database refuses to delete a row that others depend on.
inline const QString SMasterHasDetailRecords = u"Registro não pode ser excluído pois possui dependentes"_s;
inline const QString SRecordDeletedByAnotherUser = u"Registro excluído por outro usuário"_s;
inline const QString SDataProviderInvalido = u"DataProvider não é válido"_s;
// QString::arg() replaces markers such as %1, not %s, so a caller has to fill this in some other
// way.
inline const QString SDataSetInvalido = u"O dataset ligado ao datasource %s deve ser um TQuery ou descendente."_s;
inline const QString SDataSourceSemDataSet = u"O datasource %s deve estar ligado a um TQuery."_s;
inline const QString SProprCachedUpdateTrue = u"A propriedade CachedUpdate do TQuery %s deve ser TRUE."_s;
inline const QString SObjetoUpdateSQLNil = u"A propriedade UpdateObject do TQuery %s não pode ser nula."_s;
inline const QString SViewProxyOwnerNotValid = u"Owner não é do tipo KvxModuleProxy"_s;
// In this text and the next the %s is for an application or a user, not a component.
inline const QString SApplicationDBNotFound = u"Aplicação %s não cadastrada no banco de dados"_s;
inline const QString SUserDBNotFound = u"Usuário %s não cadastrado no banco dados"_s;
inline const QString SNamesNotFound = u"FFileName ou FMICName não podem ser vazio"_s;
inline const QString SInvalidView = u"ModuleInterface retornou um View inválido"_s;

} // namespace kvx

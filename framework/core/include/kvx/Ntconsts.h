#pragma once

#include <QString>

// The framework's resource texts. The %s in a text stands for a component's name.
namespace kvx {

inline const QString SFirstRecord = QStringLiteral("Primeiro registro");
inline const QString SPriorRecord = QStringLiteral("Registro anterior");
inline const QString SNextRecord = QStringLiteral("Próximo registro");
inline const QString SLastRecord = QStringLiteral("Último registro");
inline const QString SInsertRecord = QStringLiteral("Novo registro");
inline const QString SDeleteRecord = QStringLiteral("Apaga registro");
inline const QString SPostEdit = QStringLiteral("Salva registro");
inline const QString SCancelEdit = QStringLiteral("Cancela alterações");
inline const QString SSetQBE = QStringLiteral("Entra em modo de consulta por exemplo (QBE)");
inline const QString SExecQBE = QStringLiteral("Executa a consulta");
inline const QString SDeleteRecordQuestion = QStringLiteral("Apagar registro?");
inline const QString SKeyViolation = QStringLiteral("Registro já existe");
inline const QString SRecordDeleted = QStringLiteral("Registro já excluído");
inline const QString SMasterHasDetailRecords = QStringLiteral("Registro não pode ser excluído pois possui dependentes");
inline const QString SRecordDeletedByAnotherUser = QStringLiteral("Registro excluído por outro usuário");
inline const QString SDataProviderInvalido = QStringLiteral("DataProvider não é válido");
inline const QString SDataSetInvalido = QStringLiteral("O dataset ligado ao datasource %s deve ser um TQuery ou descendente.");
inline const QString SDataSourceSemDataSet = QStringLiteral("O datasource %s deve estar ligado a um TQuery.");
inline const QString SProprCachedUpdateTrue = QStringLiteral("A propriedade CachedUpdate do TQuery %s deve ser TRUE.");
inline const QString SObjetoUpdateSQLNil = QStringLiteral("A propriedade UpdateObject do TQuery %s não pode ser nula.");
inline const QString SViewProxyOwnerNotValid = QStringLiteral("Owner não é do tipo KvxModuleProxy");
inline const QString SApplicationDBNotFound = QStringLiteral("Aplicação %s não cadastrada no banco de dados");
inline const QString SUserDBNotFound = QStringLiteral("Usuário %s não cadastrado no banco dados");
inline const QString SNamesNotFound = QStringLiteral("FFileName ou FMICName não podem ser vazio");
inline const QString SInvalidView = QStringLiteral("ModuleInterface retornou um View inválido");

} // namespace kvx

#pragma once

#include "kvx/KvxDataSetProvider.h"
#include "kvx/KvxQuery.h"

#include "vireo/db/DataSet.h"
#include "vireo/db/DataSource.h"

#include <QFlags>
#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kvx {

class KvxClientDataSet;

enum KvxClientAccessLevel { ctalFullAccess, ctalQueryOnly };

enum KvxClientDataSetOption {
    ctoAutoApplyUpdates = 0x1,
    ctoWarningOnGetAllTable = 0x2,
    ctoAutoRefresh = 0x4,
};
Q_DECLARE_FLAGS(KvxClientDataSetOptions, KvxClientDataSetOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(KvxClientDataSetOptions)

// A row could not be written: action starts as what the built-in handling decided (Abort, or
// Revert for a refused deletion) and may be changed.
using KvxReconcileErrorEvent = std::function<void(KvxClientDataSet &, const std::exception &,
                                                  vireo::db::UpdateKind, vireo::db::UpdateAction &action)>;

// An in-memory data set filled by a KvxDataSetProvider (named by ProviderName among the
// components of the data set's owner) and written back through it. It has KvxQuery's access
// level and query by example, gives new rows temporary keys -1, -2 ... in AutoIncFieldName,
// and shows each error of an apply in the user's words.
//
// A nested data set is a detail client data set with link fields: SetMasterSource with the
// master's fields and its own. It keeps the rows of every master row (read once, when it
// opens) and shows those of the master's current row; its changes are written with the
// master's, in the master's transaction, after the master's rows, each link field that holds a
// master's temporary key taking the key that master row got.
//
// A failed apply keeps every change pending, as typed: a duplicate key puts the row back into
// edit, a deletion the database refuses for its dependants is undone.
class KvxClientDataSet : public vireo::db::DataSet
{
    Q_OBJECT

public:
    explicit KvxClientDataSet(QObject *owner = nullptr);
    ~KvxClientDataSet() override;

    // --- provider
    const QString &ProviderName() const { return m_providerName; }
    void SetProviderName(const QString &name) { m_providerName = name; }
    // The provider of that name among the owner's components; none when there is no such.
    KvxDataSetProvider *Provider() const;
    // The statement the provider runs instead of its query's (empty: the query's own).
    const QString &CommandText() const { return m_commandText; }
    void SetCommandText(const QString &text);

    // --- nesting
    // masterFields and linkFields: ";"-separated, pair by pair; linkFields empty means the
    // same names as masterFields.
    void SetMasterSource(vireo::db::DataSource *source, const QString &masterFields = {},
                         const QString &linkFields = {});
    vireo::db::DataSource *masterSource() const override { return m_master; }
    bool IsNested() const;
    void detailLinkFields(std::vector<vireo::db::Field *> &masterFields,
                          std::vector<vireo::db::Field *> &detailFields) override;

    // --- properties
    const QString &AutoIncFieldName() const { return m_autoIncFieldName; }
    void SetAutoIncFieldName(const QString &name) { m_autoIncFieldName = name; }
    const QString &CustomWhereClause() const { return m_customWhereClause; }
    void SetCustomWhereClause(const QString &clause) { m_customWhereClause = clause; }
    const QString &NoQBEFieldNames() const { return m_noQBEFieldNames; }
    void SetNoQBEFieldNames(const QString &names) { m_noQBEFieldNames = names; }
    KvxClientDataSetOptions KVXOptions() const { return m_options; }
    // A nested data set never takes ctoAutoApplyUpdates: it is written with its master.
    void SetKVXOptions(KvxClientDataSetOptions options);
    KvxClientAccessLevel KVXAccessLevel() const { return m_accessLevel; }
    // Stored and passed on to every nested data set, recursively.
    void SetKVXAccessLevel(KvxClientAccessLevel level);
    // 0 after opening and after every apply that wrote everything (or the lowest temporary key
    // a row kept); one lower for each new row.
    int NewRowCounter() const { return m_newRowCounter; }

    // The user's handlers, each after the built-in handling (the data set's onNewRecord too).
    KvxDataSetNotifyEvent BeforeSetQBE;
    KvxDataSetNotifyEvent AfterSetQBE;
    KvxDataSetNotifyEvent BeforeExecQBE;
    KvxDataSetNotifyEvent AfterExecQBE;
    KvxDataSetNotifyEvent OnGetAllTable;
    KvxReconcileErrorEvent OnDeleteError;
    KvxReconcileErrorEvent OnReconcileError;
    KvxDataSetNotifyEvent AfterApplyUpdates;

    // --- query by example (only with a provider name)
    void SetQBE();
    void ExecQBE();
    bool QBEMode() const { return m_qbeMode; }
    bool QBEBusy() const { return m_qbeBusy; }
    // The provider query's statement in upper case, as taken at the last QBE step.
    const QString &BaseStatement() const { return m_baseStatement; }
    QString BuildQBESQL();
    // As KvxQuery's: closes the data set first.
    QString AddWhereClause(const QString &statement, const QString &condition);

    // --- changes
    // Writes the pending changes of this data set and of its nested data sets (a nested one
    // applies its master's) in one transaction (joining one the caller opened), then takes
    // them in. Errors: see the class comment; the apply ends with the silent abort after the
    // message.
    void ApplyUpdates();
    void applyCachedUpdates() override { ApplyUpdates(); }
    // Every pending change undone, the nested data sets' too.
    void CancelAllUpdates();
    // Reads the rows again and goes back to the row of the same key. Refused while changes
    // are pending.
    void Refresh();

    bool canModify() const override;
    void checkBrowseMode() override;

protected:
    virtual void DoGetAllTable();
    virtual void DoAfterSetQBE();
    virtual void DoAfterExecQBE();
    virtual void DoBeforeSetQBE();
    virtual void DoBeforeExecQBE();

    void doBeforeInsert() override;
    void doBeforeEdit() override;
    void doBeforeDelete() override;
    void doBeforePost() override;
    void doBeforeCancel() override;
    void doOnNewRecord() override;
    void doAfterOpen() override;
    void doAfterClose() override;
    void doAfterPost() override;
    void doAfterDelete() override;
    void doAfterCancel() override;
    void doUpdateError(const std::exception &error, vireo::db::UpdateKind kind,
                       vireo::db::UpdateAction &action) override;

    void openCursor() override;
    std::vector<std::pair<QString, vireo::db::Value>> writeRecord(vireo::db::UpdateKind kind) override;
    void masterChanged() override;
    void detachMaster(vireo::db::DataSource *source) override;

private:
    KvxDataSetProvider &requireProvider() const;
    KvxClientDataSet *root();
    std::vector<KvxClientDataSet *> nestedDataSets() const;
    void collectTree(std::vector<KvxClientDataSet *> &tree);
    vireo::db::DataSet *masterDataSet() const;
    const KvxClientDataSet *masterClient() const;
    QString masterKey() const;
    QString rowKey(const std::vector<vireo::db::Value> &values) const;
    std::vector<int> linkColumns() const;
    void editMaster();
    void requireUniqueKey();
    int lowestTemporaryKey() const;
    void mergeGroups();
    void splitGroups();
    void discardGroup();
    void showFailedRow();
    QString takeProviderStatement();
    void restoreProviderStatement(const QString &statement);
    void restoreReadOnly();

    QString m_providerName;
    QString m_commandText;
    QPointer<vireo::db::DataSource> m_master;
    QStringList m_masterFields;
    QStringList m_linkFields;
    std::vector<KvxDataSetProvider::Link> m_links;

    QString m_autoIncFieldName;
    QString m_customWhereClause;
    QString m_noQBEFieldNames;
    KvxClientDataSetOptions m_options = ctoAutoApplyUpdates;
    KvxClientAccessLevel m_accessLevel = ctalFullAccess;
    int m_newRowCounter = 0;

    bool m_qbeMode = false;
    bool m_qbeBusy = false;
    std::optional<bool> m_readOnlyBeforeQBE;
    QString m_baseStatement;
    QString m_driverName;

    // A nested data set: the rows of the other master rows, by the master's link values.
    QHash<QString, std::vector<RowImage>> m_groups;
    QString m_groupKey;
    bool m_merged = false;

    std::optional<std::vector<vireo::db::Value>> m_failedRow; // a duplicate key: back to edit
    bool m_refreshAfterRevert = false;
    bool m_revertOnCancel = false;
};

} // namespace kvx

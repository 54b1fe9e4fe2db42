#pragma once

#include "vireo/db/Query.h"

#include <QFlags>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace kvx {

class KvxStoredProc;

enum KvxQueryAccessLevel { qtalFullAccess, qtalQueryOnly };

enum KvxQueryOption {
    qtoAutoApplyUpdates = 0x1,
    qtoAutoDatabaseName = 0x2,
    qtoWarningOnGetAllTable = 0x4,
    qtoAutoCloseDetails = 0x8,
};
Q_DECLARE_FLAGS(KvxQueryOptions, KvxQueryOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(KvxQueryOptions)

using KvxDataSetNotifyEvent = std::function<void(vireo::db::DataSet &)>;

// The data set of every view: a query over the program's connection whose cached changes are
// applied right after each post or delete, an access level that makes it read-only, and query
// by example (SetQBE offers a blank example row, ExecQBE runs the base statement with the
// conditions the user typed into it).
class KvxQuery : public vireo::db::Query
{
    Q_OBJECT

public:
    // A new query's options, and the default the options are declared with: a form stores
    // its value only when it differs from the declared one, so a form saved with exactly
    // {qtoAutoDatabaseName, qtoAutoCloseDetails} gets the creation value back when loaded.
    static inline const KvxQueryOptions CreationKVXOptions{qtoAutoApplyUpdates | qtoAutoDatabaseName |
                                                           qtoAutoCloseDetails};
    static inline const KvxQueryOptions DeclaredKVXOptions{qtoAutoDatabaseName | qtoAutoCloseDetails};

    explicit KvxQuery(QObject *owner = nullptr);
    ~KvxQuery() override;

    // --- properties
    const QString &AutoKeyFieldName() const { return m_autoKeyFieldName; }
    void SetAutoKeyFieldName(const QString &name) { m_autoKeyFieldName = name; }
    KvxStoredProc *AutoKeyStoredProc() const;
    void SetAutoKeyStoredProc(KvxStoredProc *proc);
    const QString &CustomWhereClause() const { return m_customWhereClause; }
    void SetCustomWhereClause(const QString &clause) { m_customWhereClause = clause; }
    const QString &NoQBEFieldNames() const { return m_noQBEFieldNames; }
    void SetNoQBEFieldNames(const QString &names) { m_noQBEFieldNames = names; }
    KvxQueryAccessLevel KVXAccessLevel() const { return m_accessLevel; }
    // Stored and passed on to every KvxQuery detail, recursively, when it changes.
    void SetKVXAccessLevel(KvxQueryAccessLevel level);
    KvxQueryOptions KVXOptions() const { return m_options; }
    void SetKVXOptions(KvxQueryOptions options) { m_options = options; }
    // Whether a form writes the options down (they differ from the declared default).
    bool KVXOptionsStored() const { return m_options != DeclaredKVXOptions; }

    // The user's handlers. AfterClose runs inside CloseDetailsAfterClose, before the details
    // close; the data set's own afterClose is not used by a KvxQuery.
    KvxDataSetNotifyEvent AfterClose;
    KvxDataSetNotifyEvent BeforeSetQBE;
    KvxDataSetNotifyEvent AfterSetQBE;
    KvxDataSetNotifyEvent BeforeExecQBE;
    KvxDataSetNotifyEvent AfterExecQBE;
    KvxDataSetNotifyEvent OnGetAllTable;

    // --- query by example
    void SetQBE();
    void ExecQBE();
    // True from SetQBE until the next ExecQBE.
    bool QBEMode() const { return m_qbeMode; }
    bool QBEBusy() const { return m_qbeBusy; }
    // The starting point of every QBE statement: the SQL text in upper case, as loaded (and
    // as the owner sets it outside QBE).
    const QString &BaseStatement() const { return m_baseStatement; }
    // The statement with the condition added before its GROUP BY / ORDER BY (after each part
    // of a UNION); closes the query first.
    QString AddWhereClause(const QString &statement, const QString &condition);
    // The condition the current row's example values make.
    QString BuildQBESQL();
    static void ListFieldNames(QStringList &list, const QString &names);

    // --- keys
    QString GetKeyFieldName() const { return m_autoKeyFieldName; }
    // A new key from the key procedure: its input parameters take the fields named like them
    // without their first character; the result is its "Result" parameter as text.
    QString GetKeyFieldValue(vireo::db::DataSet &dataSet);

    // Applies this query's cached changes and those of its open details (depth first) in one
    // transaction on the query's database, then marks them committed. Inside a transaction the
    // caller opened (vireo::db::WorkScope) it takes part in it: the changes are marked
    // committed when that commits, and stay pending when it is rolled back.
    void ApplyUpdates();
    // The built-in after-close handler: the user's AfterClose, then with qtoAutoCloseDetails
    // every detail data set is closed.
    void CloseDetailsAfterClose(vireo::db::DataSet &dataSet);

    bool canModify() const override;
    // When the owner has set the query up: with qtoAutoDatabaseName it binds to the program's
    // first open database, then the base statement is taken.
    void loaded() override;
    void setSql(const QString &sql) override;
    using Query::setSql;

protected:
    virtual void DoGetAllTable();
    virtual void DoAfterSetQBE();
    virtual void DoAfterExecQBE();
    virtual void DoBeforeSetQBE();
    virtual void DoBeforeExecQBE();

    void doBeforeInsert() override;
    void doBeforeEdit() override;
    void doBeforeDelete() override;
    void doAfterInsert() override;
    void doAfterPost() override;
    void doAfterDelete() override;
    void doAfterCancel() override;
    void doAfterClose() override;
    void doUpdateError(const std::exception &error, vireo::db::UpdateKind kind,
                       vireo::db::UpdateAction &action) override;

private:
    void setQbeStatement(const QString &sql);
    static void applyTree(vireo::db::DataSet &dataSet);
    static void commitTree(vireo::db::DataSet &dataSet);

    QString m_autoKeyFieldName;
    QPointer<KvxStoredProc> m_autoKeyStoredProc;
    QString m_customWhereClause;
    QString m_noQBEFieldNames;
    KvxQueryAccessLevel m_accessLevel = qtalQueryOnly;
    KvxQueryOptions m_options = CreationKVXOptions;
    QString m_baseStatement;
    bool m_qbeMode = false;
    bool m_qbeBusy = false;
    bool m_settingQbeStatement = false;
    // The delete under way is the only change waiting: a refusal can take it back whole.
    bool m_deleteAlone = false;
    QString m_driverName;
};

} // namespace kvx

#pragma once

#include "vireo/db/DataSet.h"
#include "vireo/db/DataSource.h"
#include "vireo/db/Database.h"
#include "vireo/db/Param.h"
#include "vireo/db/Statement.h"
#include "vireo/db/Transaction.h"
#include "vireo/db/UpdateSql.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace vireo::db {

using namespace Qt::StringLiterals;

// A data set over an SQL statement with :NAME parameters.
//
// The result is read in packets as rows are needed, in a read-only transaction of its own,
// and kept in memory (moving around never goes back to the server). While the connection-wide
// transaction is active the query reads inside it, and then reads every row at once, since
// its cursor would not outlive that transaction's commit.
//
// Changes are written through an update object (insert, modify and delete statements whose
// :NAME parameters take the new value of field NAME and :OLD_NAME the value as read), or, for
// a live query over one table, through statements built from the table's key (rows located
// by key only; a new row comes back through RETURNING with what the table assigned, such as
// a key from a trigger). A modify or delete that finds no row raises the engine's update
// conflict. Without cached updates a posted row is written at once.
//
// With a master source, each parameter the program did not set takes the value of the
// master's field of the same name, and an open detail re-reads its rows whenever the master
// moves to another row, inserts, posts, cancels or deletes.
class Query : public DataSet
{
    Q_OBJECT

public:
    explicit Query(QObject *parent = nullptr);
    ~Query() override;

    // The database; none given means the program's first open database (Session).
    std::optional<Database> database() const;
    void setDatabase(const Database &db);
    void clearDatabase();
    Database resolvedDatabase() const;
    // The name a form gives its database (an alias such as "IBVireo"); informational.
    const QString &databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name) { m_databaseName = name; }
    // The driver kind of the connection, in the desktop engine's naming.
    QString driverName() const { return u"INTRBASE"_s; }

    // Replacing the text closes the query; parameters of the same name keep their values.
    const QString &sql() const { return m_sql; }
    virtual void setSql(const QString &sql);
    void setSql(const QStringList &lines) { setSql(lines.join(u'\n')); }

    std::vector<Param> &params() { return m_params; }
    const std::vector<Param> &params() const { return m_params; }
    int paramCount() const { return int(m_params.size()); }
    Param *findParam(const QString &name);
    // DataSetError when there is no such parameter.
    Param &paramByName(const QString &name);

    DataSource *masterSource() const override { return m_master; }
    void setMasterSource(DataSource *source);
    void detailLinkFields(std::vector<Field *> &masterFields, std::vector<Field *> &detailFields) override;

    UpdateSql *updateObject() const { return m_updateObject; }
    void setUpdateObject(UpdateSql *updateObject) { m_updateObject = updateObject; }
    bool isLive() const { return m_live; }
    void setLive(bool live) { m_live = live; }
    // Key fields (";"-separated) for live writes and setKey; empty: the table's primary key.
    const QString &keyFields() const { return m_keyFields; }
    void setKeyFields(const QString &names) { m_keyFields = names; }
    // The table a live query writes, known once it is open; empty when the statement does not
    // read one table only.
    const QString &updateTable() const { return m_updateTable; }
    bool canModify() const override;

    void prepare();
    void unprepare();
    bool isPrepared() const { return m_stmt.isValid(); }
    // Runs a statement that returns no rows (insert, update, delete, DDL with parameters)
    // and returns the rows affected.
    int execSql();
    int rowsAffected() const { return m_rowsAffected; }

    // Applies in one transaction: the connection-wide one when it is active, else one of its
    // own (committed when every row was written, rolled back otherwise).
    void applyCachedUpdates() override;

protected:
    void openCursor() override;
    bool fetchRows(int count) override;
    void closeCursor() override;
    std::vector<std::pair<QString, Value>> writeRecord(UpdateKind kind) override;
    void masterChanged() override;
    void detachMaster(DataSource *source) override;

private:
    friend class UpdateSql;
    void parseParams();
    void ensurePrepared(Database &db, Transaction &tr);
    void bindParams(Statement &st);
    void takeMasterParams();
    void resolveKeys(Database &db, Transaction &tr);
    std::vector<std::pair<QString, Value>> writeLive(Database &db, Transaction &tr, UpdateKind kind);
    Statement &cachedStatement(Database &db, Transaction &tr, const QString &sql);

    std::optional<Database> m_db;
    QString m_databaseName;
    QString m_sql;
    QStringList m_marks; // name of each parameter mark in order ("" for ?)
    std::vector<Param> m_params;
    QPointer<DataSource> m_master;
    QPointer<UpdateSql> m_updateObject;
    bool m_live = false;
    QString m_keyFields;
    QString m_updateTable;

    Statement m_stmt;
    std::shared_ptr<AttachmentHandle> m_preparedOn;
    std::optional<Transaction> m_readTr;
    bool m_cursorOpen = false;
    int m_rowsAffected = 0;
    QHash<QString, QStringList> m_primaryKeys; // table -> key columns, per prepared database
    std::map<QString, Statement> m_liveStatements;
    QStringList m_columnRelations; // table of each column of the result ("" for expressions)
    QStringList m_columnNames;     // its column name in that table
};

} // namespace vireo::db

#pragma once

#include "vireo/db/DataSet.h"
#include "vireo/db/Database.h"
#include "vireo/db/Statement.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace vireo::db {

class Transaction;

// The statements that write a cached-update data set's rows: insert, modify and delete.
// A :NAME parameter takes the new value of the field NAME, :OLD_NAME its value as read
// (statements locate rows by key: "... WHERE ID = :OLD_ID"); a parameter without a field of
// its name is null. An insert that ends with RETURNING gives its columns back to the fields
// of the same name (a key the table assigns, for example).
class UpdateSql : public QObject
{
    Q_OBJECT

public:
    explicit UpdateSql(QObject *parent = nullptr);
    ~UpdateSql() override;

    const QString &sql(UpdateKind kind) const;
    void setSql(UpdateKind kind, const QString &sql);
    void setSql(UpdateKind kind, const QStringList &lines) { setSql(kind, lines.join(u'\n')); }
    const QString &insertSql() const { return sql(UpdateKind::Insert); }
    const QString &modifySql() const { return sql(UpdateKind::Modify); }
    const QString &deleteSql() const { return sql(UpdateKind::Delete); }
    void setInsertSql(const QString &sql) { setSql(UpdateKind::Insert, sql); }
    void setModifySql(const QString &sql) { setSql(UpdateKind::Modify, sql); }
    void setDeleteSql(const QString &sql) { setSql(UpdateKind::Delete, sql); }

    // Writes the row dataSet is positioned on. A modify or delete that finds no row raises
    // the engine's update conflict. Returns the columns of RETURNING.
    std::vector<std::pair<QString, Value>> apply(Database &db, Transaction &tr, DataSet &dataSet, UpdateKind kind);

private:
    struct Prepared
    {
        Statement statement;
        std::shared_ptr<AttachmentHandle> on;
    };
    QString m_sql[3];
    std::map<int, Prepared> m_prepared;
};

// The error raised when a row to change or delete is no longer there as it was read.
[[noreturn]] void throwRowChanged();

} // namespace vireo::db

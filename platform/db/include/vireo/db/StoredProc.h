#pragma once

#include "vireo/db/Database.h"
#include "vireo/db/Param.h"
#include "vireo/db/Statement.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace vireo::db {

// An executable stored procedure: input parameters, then output parameters, as the database
// catalogue declares them; execProc runs it (in the connection-wide transaction when one is
// active) and fills the outputs.
class StoredProc : public QObject
{
    Q_OBJECT

public:
    explicit StoredProc(QObject *parent = nullptr);
    ~StoredProc() override;

    std::optional<Database> database() const;
    void setDatabase(const Database &db);
    Database resolvedDatabase() const;
    const QString &databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name) { m_databaseName = name; }

    const QString &storedProcName() const { return m_name; }
    void setStoredProcName(const QString &name);

    // Reads the parameters from the catalogue and prepares the call; execProc does it when
    // needed. DataSetError when the database has no such procedure.
    void prepare();
    void unprepare();
    bool isPrepared() const { return m_stmt.isValid(); }

    std::vector<Param> &params();
    int paramCount() { return int(params().size()); }
    Param *findParam(const QString &name);
    // DataSetError when there is no such parameter.
    Param &paramByName(const QString &name);

    void execProc();

    // Called by the owner once it has set the component up; nothing here.
    virtual void loaded() {}

private:
    std::optional<Database> m_db;
    QString m_databaseName;
    QString m_name;
    std::vector<Param> m_params;
    bool m_paramsRead = false;
    Statement m_stmt;
    std::shared_ptr<AttachmentHandle> m_preparedOn;
};

} // namespace vireo::db

/*
 * Runs a database procedure by name: its parameters come from the system catalogue, an EXECUTE
 * PROCEDURE statement is built from them, and the returned row is copied into the output
 * parameters. prepare() is the hub, reached from execProc() and, until the list has been read,
 * from params() and the lookups built on it. Changing the database or the name drops the prepared
 * statement, so the next prepare() builds it again.
 */
#include "vireo/db/StoredProc.h"

#include "vireo/db/DataSetError.h"
#include "vireo/db/FbError.h"
#include "vireo/db/Session.h"
#include "vireo/db/Transaction.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace vireo::db {

StoredProc::StoredProc(QObject *parent) : QObject(parent) {}
StoredProc::~StoredProc() = default;

std::optional<Database> StoredProc::database() const
{
    if (!m_db)
        return std::nullopt;
    return *m_db;
}

void StoredProc::setDatabase(const Database &db)
{
    if (m_db && m_db->handle() == db.handle())
        return;
    unprepare();
    m_db = db;
}

Database StoredProc::resolvedDatabase() const
{
    if (m_db) {
        if (!m_db->isOpen())
            throw DbUsageError(u"O banco de dados não está aberto."_s);
        return *m_db;
    }
    return Session::first();
}

void StoredProc::setStoredProcName(const QString &name)
{
    if (name == m_name)
        return;
    // A new name discards the parameters with their values, whereas setDatabase() keeps them so
    // that prepare() can carry the inputs over.
    unprepare();
    m_name = name;
    m_params.clear();
    m_paramsRead = false;
}

void StoredProc::unprepare()
{
    m_stmt = Statement();
    m_preparedOn.reset();
}

std::vector<Param> &StoredProc::params()
{
    // With an empty name the current list is returned as it is, because prepare() would throw.
    if (!m_paramsRead && !m_name.isEmpty())
        prepare();
    return m_params;
}

// The pointer refers into m_params, so it dangles once prepare() rebuilds the list or the name
// changes.
Param *StoredProc::findParam(const QString &name)
{
    for (Param &p : params())
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Param &StoredProc::paramByName(const QString &name)
{
    Param *p = findParam(name);
    if (!p)
        throw DataSetError(u"Parâmetro %1 não encontrado."_s.arg(name));
    return *p;
}

void StoredProc::prepare()
{
    if (m_name.trimmed().isEmpty())
        throw DbUsageError(u"Procedimento sem nome."_s);
    Database db = resolvedDatabase();
    // After a database change the parameters still count as read but the statement is gone, so
    // both checks are needed before skipping the work.
    if (m_paramsRead && m_stmt.isValid() && m_preparedOn == db.handle())
        return;
    db.autoRun([&](Transaction &tr) {
        const QString name = m_name.trimmed().toUpper();
        // Sorting by type puts inputs (0) first, then by number, which is the order execProc()
        // binds them in.
        const auto rows = tr.queryAll(u"SELECT RDB$PARAMETER_NAME, RDB$PARAMETER_TYPE "
                                       "FROM RDB$PROCEDURE_PARAMETERS WHERE RDB$PROCEDURE_NAME = ? "
                                       "ORDER BY RDB$PARAMETER_TYPE, RDB$PARAMETER_NUMBER"_s,
                                      {name});
        // No rows may just mean a procedure without parameters, so the name is unknown only if
        // RDB$PROCEDURES has no entry either.
        if (rows.empty() &&
            tr.scalar(u"SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?"_s, {name})
                    .toInt() == 0)
            throw DataSetError(u"Procedimento %1 não encontrado."_s.arg(m_name));
        std::vector<Param> old = std::move(m_params);
        m_params.clear();
        int inputs = 0;
        for (const Row &r : rows) {
            const QString pname = r.at(0).toString().trimmed();
            const ParamType type = r.at(1).toInt() == 0 ? ParamType::Input : ParamType::Output;
            Param p(pname, type);
            // Inputs set before the catalogue was read keep their values.
            for (const Param &o : old) {
                if (type == ParamType::Input && o.name().compare(pname, Qt::CaseInsensitive) == 0) {
                    p.m_value = o.m_value;
                    p.m_bound = o.m_bound;
                }
            }
            if (type == ParamType::Input)
                ++inputs;
            m_params.push_back(p);
        }
        m_paramsRead = true;
        QStringList marks;
        for (int i = 0; i < inputs; ++i)
            marks << u"?"_s;
        QString sql = u"EXECUTE PROCEDURE "_s + m_name.trimmed();
        // Two inputs give "EXECUTE PROCEDURE P (?, ?)"; with none the parentheses are left out.
        if (inputs > 0)
            sql += u" ("_s + marks.join(u", "_s) + u')';
        m_stmt = db.prepare(tr, sql);
        m_preparedOn = db.handle();
    });
}

void StoredProc::execProc()
{
    prepare();
    Database db = resolvedDatabase();
    db.autoRun([&](Transaction &tr) {
        // Counts inputs only, so that it matches the question marks and not the position in
        // m_params.
        int i = 0;
        for (const Param &p : m_params)
            if (p.paramType() == ParamType::Input)
                m_stmt.setParam(i++, p.value());
        m_stmt.execute(tr);
        if (m_stmt.columnCount() > 0 && m_stmt.fetch()) {
            for (Param &p : m_params)
                if (p.paramType() == ParamType::Output) {
                    const int c = m_stmt.columnIndex(p.name());
                    p.m_value = c >= 0 ? m_stmt.value(c) : Value();
                }
        }
        m_stmt.closeCursor();
    });
}

} // namespace vireo::db

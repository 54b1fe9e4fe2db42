/*
 * Runs a parameterised SQL statement as a data set, optionally following a master's current row.
 * Setting the text derives the parameters; opening resolves the database, fills unbound parameters
 * from the master, prepares, binds, executes, builds the fields, works out the key and fetches the
 * rows. Edits go back through an update object or through SQL generated for the single table read.
 * The prepared statement, cached write statements and primary keys belong to one attachment, so a
 * change of text or database closes the cursor and drops them first.
 */
#include "vireo/db/Query.h"

#include "vireo/db/DataSetError.h"
#include "vireo/db/DataSource.h"
#include "vireo/db/FbError.h"
#include "vireo/db/KeyedRowWrite.h"
#include "vireo/db/Session.h"
#include "vireo/db/WorkScope.h"

#include <QPointer>

#include <limits>

using namespace Qt::StringLiterals;

namespace vireo::db {

namespace {

// Used for a cursor opened outside the connection-wide transaction; m_readTr then holds that
// transaction while rows are still being fetched.
const TransactionOptions kReadOptions{TransactionOptions::Isolation::ReadCommitted, true, 0};

// Text columns with charSet 1 become Bytes instead of a string type. Numeric columns become BCD
// only when the connection enables it, otherwise Float.
FieldType fieldTypeOf(const ColumnInfo &c, bool bcd)
{
    switch (c.type) {
    case ColumnType::Varchar: return c.charSet == 1 ? FieldType::Bytes : FieldType::String;
    case ColumnType::Char: return c.charSet == 1 ? FieldType::Bytes : FieldType::FixedChar;
    case ColumnType::SmallInt: return FieldType::SmallInt;
    case ColumnType::Integer: return FieldType::Integer;
    case ColumnType::BigInt: return FieldType::LargeInt;
    case ColumnType::Float:
    case ColumnType::Double: return FieldType::Float;
    case ColumnType::Numeric: return bcd ? FieldType::BCD : FieldType::Float;
    case ColumnType::DateTime: return FieldType::DateTime;
    case ColumnType::Date: return FieldType::Date;
    case ColumnType::Time: return FieldType::Time;
    case ColumnType::TextBlob: return FieldType::Memo;
    case ColumnType::BinaryBlob: return FieldType::Blob;
    case ColumnType::Boolean: return FieldType::Boolean;
    case ColumnType::Unknown: break;
    }
    return FieldType::Unknown;
}

} // namespace

Query::Query(QObject *parent) : DataSet(parent) {}

Query::~Query()
{
    // The master source holds a pointer to this query as a detail, which would dangle after
    // destruction.
    if (m_master)
        m_master->removeDetail(this);
    // The cursor lives inside m_readTr, so it is closed before that transaction goes.
    if (m_stmt.isValid())
        m_stmt.closeCursor();
    m_readTr.reset();
}

std::optional<Database> Query::database() const
{
    if (!m_db)
        return std::nullopt;
    return *m_db;
}

void Query::setDatabase(const Database &db)
{
    // Setting the same attachment again keeps the open cursor and the prepared statement.
    if (m_db && m_db->handle() == db.handle())
        return;
    close();
    unprepare();
    m_db = db;
}

void Query::clearDatabase()
{
    close();
    unprepare();
    m_db.reset();
}

// A database set explicitly must be open; the session's first one is used only when none was set.
Database Query::resolvedDatabase() const
{
    if (m_db) {
        if (!m_db->isOpen())
            throw DbUsageError(u"O banco de dados não está aberto."_s);
        return *m_db;
    }
    return Session::first();
}

void Query::setSql(const QString &sql)
{
    if (sql == m_sql)
        return;
    close();
    unprepare();
    m_sql = sql;
    parseParams();
}

// Values survive a change of SQL when a new mark has the name of an old parameter, whatever the
// case. Marks X and x share one parameter, while each unnamed mark gets its own.
void Query::parseParams()
{
    const ParsedSql parsed = parseNamedParameters(m_sql);
    m_marks = parsed.marks;
    std::vector<Param> old = std::move(m_params);
    m_params.clear();
    for (const QString &mark : m_marks) {
        if (!mark.isEmpty() && findParam(mark))
            continue;
        Param p(mark, ParamType::Input);
        if (!mark.isEmpty()) {
            for (const Param &o : old)
                if (o.name().compare(mark, Qt::CaseInsensitive) == 0)
                    p = o;
        }
        m_params.push_back(p);
    }
}

// The pointer leads into m_params, so it is valid only until parseParams rebuilds the list.
Param *Query::findParam(const QString &name)
{
    for (Param &p : m_params)
        if (!p.name().isEmpty() && p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Param &Query::paramByName(const QString &name)
{
    Param *p = findParam(name);
    if (!p)
        throw DataSetError(u"Parâmetro %1 não encontrado."_s.arg(name));
    return *p;
}

void Query::setMasterSource(DataSource *source)
{
    if (m_master == source)
        return;
    if (m_master)
        m_master->removeDetail(this);
    m_master = source;
    if (m_master)
        m_master->addDetail(this);
}

// Only clears the pointer and does not call removeDetail. A source that is no longer the current
// master is ignored.
void Query::detachMaster(DataSource *source)
{
    if (m_master == source)
        m_master = nullptr;
}

// A link exists where a parameter's name is a field in both the master and this query. The two
// lists stay parallel: entry i of one pairs with entry i of the other.
void Query::detailLinkFields(std::vector<Field *> &masterFields, std::vector<Field *> &detailFields)
{
    masterFields.clear();
    detailFields.clear();
    DataSet *master = m_master ? m_master->dataSet() : nullptr;
    if (!master)
        return;
    for (const Param &p : m_params) {
        if (p.name().isEmpty())
            continue;
        Field *mf = master->findField(p.name());
        Field *df = findField(p.name());
        if (mf && df) {
            masterFields.push_back(mf);
            detailFields.push_back(df);
        }
    }
}

void Query::takeMasterParams()
{
    DataSet *master = m_master ? m_master->dataSet() : nullptr;
    if (!master)
        return;
    for (Param &p : m_params) {
        // A parameter bound by the caller keeps its value; only the others follow the master.
        if (p.name().isEmpty() || p.isBound())
            continue;
        const Field *f = master->findField(p.name());
        if (!f && master->isActive())
            throw DataSetError(u"O conjunto de dados mestre%1 não tem o campo %2."_s
                                   .arg(master->objectName().isEmpty() ? QString() : u' ' + master->objectName(),
                                        p.name()));
        // The field can be missing here only while the master is inactive; the parameter then gets
        // an empty value.
        p.m_value = f ? f->value() : Value();
    }
}

void Query::ensurePrepared(Database &db, Transaction &tr)
{
    if (m_sql.trimmed().isEmpty())
        throw DbUsageError(u"O conjunto de dados %1 não tem comando SQL."_s.arg(objectName()));
    // The statement is reused only on the attachment it was prepared on.
    if (m_stmt.isValid() && m_preparedOn == db.handle())
        return;
    m_stmt = db.prepare(tr, m_sql);
    m_preparedOn = db.handle();
    // Cached write statements and primary keys may come from the previous attachment or text, so
    // they go with the old statement.
    m_liveStatements.clear();
    m_primaryKeys.clear();
}

void Query::prepare()
{
    Database db = resolvedDatabase();
    db.autoRun([&](Transaction &tr) { ensurePrepared(db, tr); });
}

void Query::unprepare()
{
    close();
    m_stmt = Statement();
    m_preparedOn.reset();
    m_liveStatements.clear();
    m_primaryKeys.clear();
}

// Parameters are fewer than marks when a name repeats. With marks X, unnamed, X, positions 0 and 2
// both take X and position 1 takes the first unnamed parameter.
void Query::bindParams(Statement &st)
{
    size_t unnamed = 0;
    std::vector<const Param *> positional;
    for (const Param &p : m_params)
        if (p.name().isEmpty())
            positional.push_back(&p);
    for (int i = 0; i < m_marks.size(); ++i) {
        const QString &mark = m_marks.at(i);
        if (mark.isEmpty()) {
            st.setParam(i, unnamed < positional.size() ? positional[unnamed]->value() : Value());
            ++unnamed;
        } else {
            st.setParam(i, paramByName(mark).value());
        }
    }
}

// Joins the connection-wide transaction when one is running, so the query sees its uncommitted
// changes; otherwise it starts a read transaction of its own.
void Query::openCursor()
{
    Database db = resolvedDatabase();
    takeMasterParams();
    const bool inWork = db.inWork();
    Transaction tr = inWork ? db.work() : db.startTransaction(kReadOptions);
    ensurePrepared(db, tr);
    // Checked before execution, so a statement that writes is refused without having run.
    if (m_stmt.kind() != StatementKind::Select && m_stmt.kind() != StatementKind::SelectForUpdate)
        throw DbUsageError(u"O comando de %1 não é uma consulta."_s.arg(objectName()));
    bindParams(m_stmt);
    m_stmt.execute(tr);
    m_cursorOpen = true;

    const bool bcd = db.params().enableBcd;
    std::vector<ColumnDef> cols;
    m_columnRelations.clear();
    m_columnNames.clear();
    for (const ColumnInfo &c : m_stmt.columns()) {
        ColumnDef d;
        d.name = c.alias;
        d.type = fieldTypeOf(c, bcd);
        d.size = (c.type == ColumnType::Varchar || c.type == ColumnType::Char) ? c.size : 0;
        // The engine gives decimal scales as negative numbers: a scale of -2 becomes 2 decimal
        // places.
        d.scale = c.scale < 0 ? -c.scale : c.scale;
        d.origin = c.origin();
        cols.push_back(d);
        m_columnRelations << c.relation;
        m_columnNames << c.name;
    }
    bindColumns(cols);
    // Needs the fields from bindColumns, and may query the system tables through tr, so it comes
    // before tr is moved away.
    resolveKeys(db, tr);

    // Stored before the first fetch, because reaching the last row calls closeCursor, which resets
    // m_readTr.
    if (!inWork)
        m_readTr = std::move(tr);
    // In the connection-wide transaction everything is read now: its commit ends the cursor.
    if (!fetchRows(inWork ? std::numeric_limits<int>::max() : kPacketRows))
        setAllFetched();
}

// Returns false only once the end was met, and the cursor is then already closed. A packet that
// ends exactly on the last row still returns true; the next call finds the end.
bool Query::fetchRows(int count)
{
    if (!m_cursorOpen)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!m_stmt.fetch()) {
            closeCursor();
            return false;
        }
        addFetchedRow(m_stmt.row());
    }
    return true;
}

void Query::closeCursor()
{
    if (m_cursorOpen && m_stmt.isValid())
        m_stmt.closeCursor();
    m_cursorOpen = false;
    // A read-only transaction: ending it either way is the same.
    m_readTr.reset();
}

// Marks the key fields and decides which table may be written. Names in m_keyFields take
// precedence over the primary key. m_updateTable stays empty unless the query is live and its
// columns come from one table.
void Query::resolveKeys(Database &db, Transaction &tr)
{
    for (Field *f : fields())
        f->setKey(false);
    if (!m_keyFields.trimmed().isEmpty())
        for (Field *f : fieldList(m_keyFields))
            f->setKey(true);
    m_updateTable.clear();
    if (!m_live)
        return;
    QString table;
    for (const QString &rel : m_columnRelations) {
        // A computed column has no relation and does not stop the rest from being written.
        if (rel.isEmpty())
            continue;
        if (table.isEmpty())
            table = rel;
        else if (table != rel)
            return; // a join: not one table to write
    }
    if (table.isEmpty())
        return;
    m_updateTable = table;
    if (!m_keyFields.trimmed().isEmpty())
        return;
    // The key is looked up once per table and kept until the statement is prepared again or
    // dropped. A table without a primary key stores an empty list, and no field is marked.
    if (!m_primaryKeys.contains(table) || m_preparedOn != db.handle()) {
        QStringList key;
        const auto rows = tr.queryAll(
            u"SELECT S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS C "
             "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
             "WHERE C.RDB$RELATION_NAME = ? AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
             "ORDER BY S.RDB$FIELD_POSITION"_s,
            {table});
        // System table names can come padded with blanks, which would break the comparison with
        // the column names.
        for (const Row &r : rows)
            key << r.at(0).toString().trimmed();
        m_primaryKeys.insert(table, key);
    }
    const QStringList key = m_primaryKeys.value(table);
    std::vector<Field *> keyFields;
    // No field is marked until every key column is found. With a key of A and B and only A
    // selected, marking A alone could make one edit hit several rows.
    for (const QString &column : key) {
        Field *found = nullptr;
        for (Field *f : fields())
            if (f->fieldKind() == FieldKind::Data && f->m_column >= 0 && m_columnRelations.at(f->m_column) == table &&
                m_columnNames.at(f->m_column) == column)
                found = f;
        if (!found)
            return; // the key is not selected: rows cannot be located
        keyFields.push_back(found);
    }
    for (Field *f : keyFields)
        f->setKey(true);
}

// An update object is enough by itself, as it brings its own commands. Without one, the query must
// be live, read one table and have a key.
bool Query::canModify() const
{
    if (!DataSet::canModify())
        return false;
    if (m_updateObject)
        return true;
    return m_live && !m_updateTable.isEmpty() && !keyFieldList().empty();
}

int Query::execSql()
{
    // Opening and execSql share m_stmt, so executing here would disturb the open cursor.
    if (isActive())
        throw DbUsageError(u"execSql com o conjunto de dados %1 aberto."_s.arg(objectName()));
    Database db = resolvedDatabase();
    takeMasterParams();
    return db.autoRun([&](Transaction &tr) {
        ensurePrepared(db, tr);
        bindParams(m_stmt);
        m_stmt.execute(tr);
        m_rowsAffected = m_stmt.rowsAffected();
        m_stmt.closeCursor();
        return m_rowsAffected;
    });
}

// Writes all pending rows as one unit. If a row fails, the exception skips commit, and a
// transaction that was only joined can then only be rolled back as a whole.
void Query::applyCachedUpdates()
{
    if (!isActive() || !updatesPending())
        return;
    Database db = resolvedDatabase();
    WorkScope work(db);
    // Rows written in a transaction that is then rolled back are to be written again.
    work.onRollback([self = QPointer<Query>(this), mark = applyMark()] {
        if (self)
            self->forgetApply(mark);
    });
    DataSet::applyCachedUpdates();
    work.commit();
}

// The update object takes precedence over generated SQL, even on a live query.
std::vector<std::pair<QString, Value>> Query::writeRecord(UpdateKind kind)
{
    Database db = resolvedDatabase();
    return db.autoRun([&](Transaction &tr) -> std::vector<std::pair<QString, Value>> {
        if (m_updateObject)
            return m_updateObject->apply(db, tr, *this, kind);
        if (m_live && !m_updateTable.isEmpty())
            return writeLive(db, tr, kind);
        throw DbUsageError(u"O conjunto de dados %1 não tem comandos de atualização."_s.arg(objectName()));
    });
}

// Keyed by the SQL text: updates that change the same columns share a statement, other
// combinations get their own. Parameters are cleared so that no value of an earlier row remains.
Statement &Query::cachedStatement(Database &db, Transaction &tr, const QString &sql)
{
    auto it = m_liveStatements.find(sql);
    if (it == m_liveStatements.end())
        it = m_liveStatements.emplace(sql, db.prepare(tr, sql)).first;
    it->second.clearParams();
    return it->second;
}

std::vector<std::pair<QString, Value>> Query::writeLive(Database &db, Transaction &tr, UpdateKind kind)
{
    const QString &table = m_updateTable;
    std::vector<Field *> own;
    // Calculated fields and columns computed in the query have no place in the table, so they are
    // left out of the write.
    for (Field *f : fields())
        if (f->fieldKind() == FieldKind::Data && f->m_column >= 0 && m_columnRelations.at(f->m_column) == table)
            own.push_back(f);
    // The table's own column name is needed here, since a field is named by the alias in the
    // query.
    const auto column = [&](const Field *f) { return m_columnNames.at(f->m_column); };
    const std::vector<Field *> keys = keyFieldList();
    // An insert locates no existing row and so needs no key.
    if (kind != UpdateKind::Insert && keys.empty())
        throw DbUsageError(u"A tabela %1 não tem chave para localizar o registro."_s.arg(table));
    KeyedRowWrite w{table, own, keys, column,
                    [&](const QString &sql) -> Statement & { return cachedStatement(db, tr, sql); }};
    return w.write(tr, kind);
}

// Reopens an active query so that takeMasterParams reads the master's new row. Nothing happens
// while the master is in SetKey state.
void Query::masterChanged()
{
    if (!isActive())
        return;
    DataSet *master = m_master ? m_master->dataSet() : nullptr;
    if (master && master->state() == DataSetState::SetKey)
        return;
    disableControls();
    try {
        close();
        open();
    } catch (...) {
        // Each disableControls needs its enableControls, also when reopening fails, or the
        // attached controls would stay frozen.
        enableControls();
        throw;
    }
    enableControls();
}

} // namespace vireo::db

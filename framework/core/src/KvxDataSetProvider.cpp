/*
 * Reads a query's data fields into a packet of columns and rows, and writes changed rows back one
 * at a time. ApplyRecord copies the source row into a one-row data set, swaps temporary keys for
 * generated ones, offers the row to a hook, writes it unless the hook did, and returns the values
 * the client must take over. Generated keys sit in a map that several providers can share, so a
 * detail row finds its master's real key if the master was applied first. Prepared statements are
 * cached by SQL text for one connection handle at a time.
 */
#include "kvx/KvxDataSetProvider.h"

#include "kvx/KvxQuery.h"
#include "kvx/KvxStoredProc.h"

#include "vireo/db/DataSetError.h"
#include "vireo/db/FbError.h"
#include "vireo/db/KeyedRowWrite.h"
#include "vireo/db/Transaction.h"
#include "vireo/db/UpdateSql.h"

using namespace Qt::StringLiterals;

namespace kvx {

using namespace vireo::db;

namespace {

// Empty, or a number below zero: a key the client gave a new row until the real one comes.
bool isTemporary(const Value &v)
{
    if (isNull(v) || v.toString().trimmed().isEmpty())
        return true;
    bool ok = false;
    // "-1" and " -2 " count as temporary; "0", "15" and "ABC" do not, because text that is no
    // number leaves ok false.
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok && d < 0;
}

// Rules out null but not a blank string, which isTemporary accepts. A null link field therefore
// stays null instead of being taken for a reference to a new row.
bool isNegative(const Value &v) { return !isNull(v) && isTemporary(v); }

QString keyOf(const QString &fieldName, const Value &temporary)
{
    // The separator keeps name and value from running together, and the upper case makes lookups
    // independent of how the field name is written.
    return fieldName.toUpper() + u'\x1f' + temporary.toString().trimmed();
}

// "TABLE.COLUMN", or with a database in front "DB.TABLE.COLUMN".
std::pair<QString, QString> tableAndColumn(const QString &origin)
{
    const QStringList parts = origin.split(u'.');
    if (parts.size() < 2)
        return {};
    // Counted from the end, so "DB.T.C" and "T.C" both give T and C. A name without a dot gives
    // two empty strings, which callers read as an unknown table.
    return {parts.at(parts.size() - 2), parts.last()};
}

} // namespace

KvxDataSetProvider::KvxDataSetProvider(QObject *owner) : QObject(owner), m_keys(std::make_shared<GeneratedKeys>()) {}

KvxDataSetProvider::~KvxDataSetProvider() = default;

void KvxDataSetProvider::SetDataSet(Query *dataSet)
{
    // Statements prepared for the former data set go with it; the reset handle makes the next
    // write set up the cache anew.
    m_dataSet = dataSet;
    m_statements.clear();
    m_preparedOn.reset();
}

Query &KvxDataSetProvider::requireDataSet() const
{
    // Throwing here lets the callers use the reference without a check of their own.
    if (!m_dataSet)
        throw DataSetError(u"O provedor %1 não tem conjunto de dados."_s.arg(objectName()));
    return *m_dataSet;
}

Database KvxDataSetProvider::Database() const { return requireDataSet().resolvedDatabase(); }

// ---------------------------------------------------------------- reading

KvxDataSetProvider::Packet KvxDataSetProvider::GetRecords(const QString &commandText)
{
    Query &q = requireDataSet();
    // Blank or identical text leaves the query's SQL alone.
    if (!commandText.trimmed().isEmpty() && commandText != q.sql())
        q.setSql(commandText);
    // The query is left as it was found: it is closed again, on success and on failure alike, only
    // if this call opened it.
    const bool wasActive = q.isActive();
    if (!wasActive)
        q.open();
    Packet packet;
    try {
        // The columns and the values of each row both follow the order of this list, so an index
        // means the same field in either.
        std::vector<Field *> data;
        for (Field *f : q.fields())
            if (f->fieldKind() == FieldKind::Data)
                data.push_back(f);
        bool anyKey = false;
        for (const Field *f : data) {
            packet.columns.push_back({f->fieldName(), f->dataType(), f->size(), f->scale(), f->origin(), f->isKey()});
            anyKey = anyKey || f->isKey();
        }
        if (!anyKey) {
            // Not a live query: the key is the primary key of the table the columns come from.
            QString table;
            // Looks for the one table behind the columns. Columns without a table are skipped; a
            // second table clears the name and ends the search, so T.A with T.B gives T, while T.A
            // with U.B gives no table and no key.
            for (const Column &c : packet.columns) {
                const QString t = tableAndColumn(c.origin).first;
                if (t.isEmpty())
                    continue;
                if (table.isEmpty())
                    table = t;
                else if (table != t)
                    table.clear();
                if (table.isEmpty())
                    break;
            }
            if (!table.isEmpty()) {
                const auto rows = q.resolvedDatabase().queryAll(
                    u"SELECT S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS C "
                     "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                     "WHERE C.RDB$RELATION_NAME = ? AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"_s,
                    {table});
                // The system tables pad names with blanks, which would make the comparison with
                // the column names fail.
                QStringList key;
                for (const Row &r : rows)
                    key << r.at(0).toString().trimmed();
                for (Column &c : packet.columns) {
                    const auto [t, column] = tableAndColumn(c.origin);
                    c.key = t == table && key.contains(column);
                }
            }
        }
        const int count = q.recordCount();
        packet.rows.reserve(size_t(count));
        for (int r = 0; r < count; ++r) {
            std::vector<Value> values;
            values.reserve(data.size());
            for (const Field *f : data)
                values.push_back(q.valueAt(r, f));
            packet.rows.push_back(std::move(values));
        }
    } catch (...) {
        // The rows read so far are lost with the exception, but a query opened here must not stay
        // open.
        if (!wasActive)
            q.close();
        throw;
    }
    if (!wasActive)
        q.close();
    return packet;
}

// ---------------------------------------------------------------- keys

std::optional<Value> KvxDataSetProvider::GeneratedKey(const QString &fieldName, const Value &temporary) const
{
    // With a blank temporary value there is nothing to tell rows apart, so the answer is the last
    // key generated for that field; otherwise it is the key that replaced this very value.
    const bool empty = isNull(temporary) || temporary.toString().trimmed().isEmpty();
    const auto &list = empty ? m_keys->last : m_keys->byTemporary;
    const auto it = list.constFind(empty ? fieldName.toUpper() : keyOf(fieldName, temporary));
    if (it == list.constEnd())
        return std::nullopt;
    return *it;
}

// Empties the shared maps in place, so providers joined by ShareGeneratedKeys lose their keys too.
void KvxDataSetProvider::ClearGeneratedKeys()
{
    m_keys->byTemporary.clear();
    m_keys->last.clear();
}

// Copies the pointer, not the keys: from here on both providers read and write the same maps, and
// this one no longer sees the keys it had gathered before.
void KvxDataSetProvider::ShareGeneratedKeys(const KvxDataSetProvider &other) { m_keys = other.m_keys; }

void KvxDataSetProvider::rememberKey(const QString &fieldName, const Value &temporary, const Value &key)
{
    // A blank temporary value cannot identify a row, so such a key is recorded only as the field's
    // last one.
    if (!isNull(temporary) && !temporary.toString().trimmed().isEmpty())
        m_keys->byTemporary.insert(keyOf(fieldName, temporary), key);
    m_keys->last.insert(fieldName.toUpper(), key);
}

void KvxDataSetProvider::generateKey(vireo::db::DataSet &row)
{
    // The row is left untouched unless the option is set and the data set is a KvxQuery with both
    // a key field and a key procedure.
    auto *query = qobject_cast<KvxQuery *>(m_dataSet.data());
    if (!m_options.testFlag(dtoAutoGenerateKey) || !query || query->AutoKeyFieldName().isEmpty() ||
        !query->AutoKeyStoredProc())
        return;
    // The procedure's inputs come from the fields named like them without their first
    // character; a temporary value there is a key made earlier in this apply.
    for (Param &p : query->AutoKeyStoredProc()->params()) {
        if (p.paramType() != ParamType::Input)
            continue;
        Field *f = row.findField(p.name().mid(1));
        if (f && isTemporary(f->value()))
            if (const auto key = GeneratedKey(f->fieldName(), f->value()))
                f->setValue(*key);
    }
    Field *keyField = row.fieldByName(query->AutoKeyFieldName());
    // Taken before the field is overwritten, since it is what detail rows still refer to. If -1
    // becomes 57 here, a later lookup of -1 for this field yields 57.
    const Value temporary = keyField->value();
    keyField->setAsString(query->GetKeyFieldValue(row));
    rememberKey(keyField->fieldName(), temporary, keyField->value());
}

// ---------------------------------------------------------------- writing

std::vector<std::pair<QString, Value>> KvxDataSetProvider::ApplyRecord(const vireo::db::DataSet &source,
                                                                       UpdateKind kind,
                                                                       const std::vector<Link> &links,
                                                                       const QString &temporaryKeyField)
{
    Query &query = requireDataSet();
    vireo::db::Database db = query.resolvedDatabase();

    // The row as a one-row data set of its own: the hook and the update statements read new
    // values as its fields' values and the values as read as their old values. Kept while
    // the rows written have the same fields.
    std::vector<const Field *> sourceFields;
    QStringList layout;
    for (const Field *f : source.fields()) {
        if (f->fieldKind() != FieldKind::Data)
            continue;
        sourceFields.push_back(f);
        // A change in name, type, size, scale, origin or key flag changes this text and forces
        // m_row to be rebuilt; equal text lets the next row reuse it.
        layout << f->fieldName() + u':' + QString::number(int(f->dataType())) + u':' + QString::number(f->size()) +
                      u':' + QString::number(f->scale()) + u':' + f->origin() + (f->isKey() ? u"*"_s : u""_s);
    }
    if (!m_row || m_rowLayout != layout) {
        m_row = std::make_unique<vireo::db::DataSet>();
        for (const Field *f : sourceFields) {
            Field *r = m_row->addField(f->fieldName(), f->dataType(), f->size());
            r->setScale(f->scale());
            if (!f->origin().isEmpty())
                r->setOrigin(f->origin());
            r->setKey(f->isKey());
        }
        m_rowLayout = layout;
    }
    vireo::db::DataSet &row = *m_row;
    // The data set is reused between calls, so it is reopened before the new row is appended.
    row.close();
    row.open();
    row.append();
    const auto fill = [&](bool newValues) {
        for (const Field *f : sourceFields)
            row.fieldByName(f->fieldName())->setValue(newValues ? f->newValue() : f->oldValue());
    };
    // An insert stays in its append with the new values. The other kinds first post the values as
    // read, so that these become the old values; a modify then edits the new ones over them, and a
    // delete stops at the old ones.
    if (kind == UpdateKind::Insert) {
        fill(true);
    } else {
        fill(false);
        row.post();
        if (kind == UpdateKind::Modify) {
            row.edit();
            fill(true);
        }
    }
    // Runs before the hook, so the hook sees real master keys. If the master's ID went from -1 to
    // 57, a detail whose link field holds -1 gets 57 here; a temporary value with no known key
    // stays as it is.
    if (kind != UpdateKind::Delete)
        for (const Link &link : links)
            if (Field *f = row.findField(link.field); f && isNegative(f->value()))
                if (const auto key = GeneratedKey(link.masterField, f->value()))
                    f->setValue(*key);

    // A hook that sets this has written the row itself: no key is generated and nothing is written
    // below, but changes it made to the row are still returned.
    bool applied = false;
    if (BeforeUpdateRecord)
        BeforeUpdateRecord(*this, row, kind, applied);
    std::vector<std::pair<QString, Value>> returned;
    if (!applied) {
        Field *temporaryKey = nullptr;
        Value temporary;
        if (kind == UpdateKind::Insert) {
            generateKey(row);
            // A temporary key never reaches the table.
            temporaryKey = temporaryKeyField.isEmpty() ? nullptr : row.findField(temporaryKeyField);
            // generateKey has already run, so a value that is still temporary has no key yet. It
            // is cleared, and kept aside to be matched with the key the write returns.
            if (temporaryKey && isNegative(temporaryKey->value())) {
                temporary = temporaryKey->value();
                temporaryKey->clear();
            } else {
                temporaryKey = nullptr;
            }
        }
        // The query's update object takes the write if there is one; otherwise the row is written
        // by its key fields.
        returned = db.autoRun([&](Transaction &tr) {
            if (UpdateSql *u = query.updateObject())
                return u->apply(db, tr, row, kind);
            return writeByKey(db, tr, row, kind);
        });
        if (temporaryKey)
            for (const auto &[name, value] : returned)
                if (name.compare(temporaryKey->fieldName(), Qt::CaseInsensitive) == 0 && !isNull(value))
                    rememberKey(temporaryKey->fieldName(), temporary, value);
    }
    // A deleted row has no values left for the client to take over.
    if (kind == UpdateKind::Delete)
        return {};
    std::vector<std::pair<QString, Value>> out;
    for (const Field *f : sourceFields) {
        const Value v = row.fieldByName(f->fieldName())->value();
        // Compared with what the client sent, so values changed by links, key generation or the
        // hook are reported and unchanged ones are not.
        if (!sameValue(v, f->newValue()))
            out.emplace_back(f->fieldName(), v);
    }
    // What the database gave the row comes last: it wins.
    out.insert(out.end(), returned.begin(), returned.end());
    return out;
}

Statement &KvxDataSetProvider::statement(vireo::db::Database &db, Transaction &tr, const QString &sql)
{
    // Prepared statements belong to a connection, so a different handle empties the cache before
    // the lookup.
    if (m_preparedOn != db.handle()) {
        m_statements.clear();
        m_preparedOn = db.handle();
    }
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.emplace(sql, db.prepare(tr, sql)).first;
    // Parameters from the previous row must not carry over into this one.
    it->second.clearParams();
    return it->second;
}

std::vector<std::pair<QString, Value>> KvxDataSetProvider::writeByKey(vireo::db::Database &db, Transaction &tr,
                                                                      vireo::db::DataSet &row, UpdateKind kind)
{
    // The table is the key's; names come from the engine's description of the columns.
    const auto keys = row.keyFieldList();
    if (keys.empty())
        throw DataSetError(u"O provedor %1 não sabe localizar os registros: os dados não têm campos chave."_s
                               .arg(objectName()));
    // The first key field names the table, and the loop refuses a key whose other fields come from
    // elsewhere or have no known table.
    const QString table = tableAndColumn(keys.front()->origin()).first;
    for (const Field *k : keys)
        if (table.isEmpty() || tableAndColumn(k->origin()).first != table)
            throw DataSetError(u"O provedor %1 não sabe localizar os registros: a chave não é de uma só tabela."_s
                                   .arg(objectName()));
    // Columns joined in from other tables are left out, so they are never part of the write.
    std::vector<Field *> own;
    for (Field *f : row.fields())
        if (tableAndColumn(f->origin()).first == table)
            own.push_back(f);
    const auto column = [](const Field *f) { return tableAndColumn(f->origin()).second; };
    // The callback makes the write take its statements from the cache, so rows that produce the
    // same SQL share one prepared statement.
    KeyedRowWrite w{table, own, keys, column,
                    [&](const QString &sql) -> Statement & { return statement(db, tr, sql); }};
    return w.write(tr, kind);
}

} // namespace kvx

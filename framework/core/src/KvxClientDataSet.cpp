/*
 * Holds a provider's rows in memory, caches the changes and writes a whole tree of master and
 * nested data sets in one transaction. A nested data set reads the rows of all master rows at
 * once, shows the group of the current one and parks the others in m_groups under their link
 * values. For applying or cancelling, the groups are merged into one row set and split again
 * afterwards. Query by example reopens the data set without rows, takes an appended row as the
 * search and turns it into a where clause; m_qbeBusy relaxes the editing rules during these steps.
 */
#include "kvx/KvxClientDataSet.h"

#include "KvxBusyFlag.h"
#include "KvxWaitCursor.h"

#include "kvx/ErrorText.h"
#include "kvx/KvxError.h"
#include "kvx/KvxQBE.h"
#include "kvx/Messages.h"
#include "kvx/Ntconsts.h"
#include "kvx/TrataErrosBDE.h"

#include "vireo/db/KeyedRowWrite.h"
#include "vireo/db/Abort.h"
#include "vireo/db/DataSetError.h"
#include "vireo/db/FbError.h"
#include "vireo/db/WorkScope.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kvx {

using namespace vireo::db;
using detail::BusyFlag;
using detail::WaitCursor;

namespace {

// These are compared with the result of BdeErrorCode, not with Firebird's own codes. Both have
// category 0x26 in the high byte: 9729 is 0x2601 and 9734 is 0x2606.
constexpr int kKeyViolation = 9729;
constexpr int kMasterHasDetails = 9734;

// The separator keeps the parts distinct: "ab" with "c" and "a" with "bc" would otherwise give the
// same key.
QString joinKey(const QStringList &parts) { return parts.join(u'\x1f'); }

QStringList namesOf(const QString &names)
{
    QStringList list;
    qbe::ListFieldNames(list, names);
    return list;
}

} // namespace

// Cached updates are on from the start, so posted rows wait in memory for ApplyUpdates.
KvxClientDataSet::KvxClientDataSet(QObject *owner) : DataSet(owner) { setCachedUpdates(true); }

KvxClientDataSet::~KvxClientDataSet() { removeDetailFrom(m_master, this); }

// ---------------------------------------------------------------- provider

KvxDataSetProvider *KvxClientDataSet::Provider() const
{
    if (m_providerName.isEmpty() || !parent())
        return nullptr;
    // The provider is looked up by object name on each call, among the direct children of this
    // object's own parent; one placed deeper is not found.
    return parent()->findChild<KvxDataSetProvider *>(m_providerName, Qt::FindDirectChildrenOnly);
}

KvxDataSetProvider &KvxClientDataSet::requireProvider() const
{
    KvxDataSetProvider *p = Provider();
    if (!p)
        throw EKvxError(SDataProviderInvalido);
    return *p;
}

void KvxClientDataSet::SetCommandText(const QString &text) { m_commandText = text; }

// Returns the provider's statement unchanged, for restoreProviderStatement, and keeps an
// upper-case copy as the base to which the query conditions are added.
QString KvxClientDataSet::takeProviderStatement()
{
    KvxDataSetProvider &p = requireProvider();
    if (!p.DataSet())
        throw EKvxError(SDataProviderInvalido);
    const QString statement = p.DataSet()->sql();
    m_baseStatement = statement.toUpper();
    m_driverName = p.DataSet()->driverName();
    return statement;
}

void KvxClientDataSet::restoreProviderStatement(const QString &statement)
{
    KvxDataSetProvider *p = Provider();
    if (p && p->DataSet() && p->DataSet()->sql() != statement)
        p->DataSet()->setSql(statement);
}

// ---------------------------------------------------------------- nesting

void KvxClientDataSet::SetMasterSource(DataSource *source, const QString &masterFields, const QString &linkFields)
{
    const QStringList master = namesOf(masterFields);
    // Blank link fields mean the same names on both sides: master fields A and B then pair as A-A
    // and B-B.
    const QStringList link = linkFields.trimmed().isEmpty() ? master : namesOf(linkFields);
    // Uneven lists are refused before anything is changed; later code indexes both lists with one
    // counter.
    if (master.size() != link.size())
        throw DbUsageError(u"Os campos de ligação de %1 não formam pares."_s.arg(objectName()));
    // Rows in memory are grouped by the old link fields, so they cannot outlive a change of link.
    close();
    if (m_master != source) {
        removeDetailFrom(m_master, this);
        m_master = source;
        addDetailTo(m_master, this);
    }
    m_masterFields = master;
    m_linkFields = link;
    m_links.clear();
    for (qsizetype i = 0; i < master.size(); ++i)
        m_links.push_back({link.at(i), master.at(i)});
    // A nested data set is written through its root, so it must not apply on its own. Removing the
    // master later does not set the option again.
    if (m_master)
        m_options &= ~KvxClientDataSetOptions(ctoAutoApplyUpdates);
}

// A source other than the current one is ignored, so a late call from a former master does no harm
// to the new link.
void KvxClientDataSet::detachMaster(DataSource *source)
{
    if (m_master == source)
        m_master = nullptr;
}

bool KvxClientDataSet::IsNested() const { return m_master != nullptr; }

DataSet *KvxClientDataSet::masterDataSet() const { return m_master ? m_master->dataSet() : nullptr; }

const KvxClientDataSet *KvxClientDataSet::masterClient() const
{
    return qobject_cast<const KvxClientDataSet *>(masterDataSet());
}

// A pair with a field missing on either side is left out of both lists, so equal positions always
// belong together.
void KvxClientDataSet::detailLinkFields(std::vector<Field *> &masterFields, std::vector<Field *> &detailFields)
{
    masterFields.clear();
    detailFields.clear();
    DataSet *master = masterDataSet();
    if (!master)
        return;
    for (qsizetype i = 0; i < m_masterFields.size(); ++i) {
        Field *mf = master->findField(m_masterFields.at(i));
        Field *df = findField(m_linkFields.at(i));
        if (mf && df) {
            masterFields.push_back(mf);
            detailFields.push_back(df);
        }
    }
}

// Climbs as long as the master is a data set of this class; a master of another kind ends the
// climb, and the data set below it is the root.
KvxClientDataSet *KvxClientDataSet::root()
{
    KvxClientDataSet *r = this;
    while (auto *m = qobject_cast<KvxClientDataSet *>(r->masterDataSet()))
        r = m;
    return r;
}

std::vector<KvxClientDataSet *> KvxClientDataSet::nestedDataSets() const
{
    std::vector<KvxClientDataSet *> out;
    for (DataSet *d : detailDataSets())
        if (auto *c = qobject_cast<KvxClientDataSet *>(d); c && c->masterDataSet() == this)
            out.push_back(c);
    return out;
}

// Lists a master before its details, so walking the list backwards meets details first. An
// inactive nested data set leaves out its whole branch.
void KvxClientDataSet::collectTree(std::vector<KvxClientDataSet *> &tree)
{
    tree.push_back(this);
    for (KvxClientDataSet *d : nestedDataSets())
        if (d->isActive())
            d->collectTree(tree);
}

// A missing master or field adds an empty part, so the number of parts stays fixed. The text has
// to match what rowKey builds from a detail row, since groups are found by comparing the two.
QString KvxClientDataSet::masterKey() const
{
    const DataSet *master = masterDataSet();
    QStringList parts;
    for (const QString &name : m_masterFields) {
        const Field *f = master ? master->findField(name) : nullptr;
        parts << (f ? f->value().toString() : QString());
    }
    return joinKey(parts);
}

std::vector<int> KvxClientDataSet::linkColumns() const
{
    std::vector<int> columns;
    for (const QString &name : m_linkFields)
        columns.push_back(fieldByName(name)->index());
    return columns;
}

QString KvxClientDataSet::rowKey(const std::vector<Value> &values) const
{
    QStringList parts;
    for (const int c : linkColumns())
        parts << (c < int(values.size()) ? values[size_t(c)].toString() : QString());
    return joinKey(parts);
}

// Swaps the visible group when the master moves. Going from key 7 to key 8 parks the current rows
// under "7" and takes out those under "8", or shows none if there are none. While the groups are
// merged the call does nothing.
void KvxClientDataSet::masterChanged()
{
    if (!isActive() || m_merged || !IsNested())
        return;
    const QString key = masterKey();
    if (key == m_groupKey)
        return;
    // An edit in progress is settled while m_groupKey still names the old group, so the row is
    // parked with the rows it belongs to.
    checkBrowseMode();
    std::vector<RowImage> rows = takeRows();
    if (!rows.empty())
        m_groups.insert(m_groupKey, std::move(rows));
    m_groupKey = key;
    putRows(m_groups.take(key));
}

// Puts the visible rows and all parked ones into one row set, so that the base class can apply or
// cancel them together. m_merged is set before putRows, which keeps masterChanged from swapping
// groups meanwhile.
void KvxClientDataSet::mergeGroups()
{
    if (m_merged || !IsNested() || !isActive())
        return;
    std::vector<RowImage> all = takeRows();
    for (auto it = m_groups.begin(); it != m_groups.end(); ++it) {
        const int offset = int(all.size());
        for (RowImage &image : it.value()) {
            // Orders are moved up by the number of rows already collected: after 3 rows, orders 0
            // and 1 become 3 and 4. The order inside a group is kept, and a negative value, used
            // for rows with no pending change, stays as it is.
            if (image.pendingOrder >= 0)
                image.pendingOrder += offset;
            all.push_back(std::move(image));
        }
    }
    m_groups.clear();
    m_merged = true;
    putRows(std::move(all));
}

// Undoes mergeGroups. Rows are sorted by the link values they hold now and the visible group
// follows the master's present row, so keys that changed in between are respected. A second call
// finds m_merged cleared and does nothing.
void KvxClientDataSet::splitGroups()
{
    if (!m_merged)
        return;
    m_merged = false;
    if (!isActive())
        return;
    std::vector<RowImage> all = takeRows();
    m_groupKey = masterKey();
    for (RowImage &image : all) {
        const QString key = rowKey(image.values);
        m_groups[key].push_back(std::move(image));
    }
    putRows(m_groups.take(m_groupKey));
}

void KvxClientDataSet::discardGroup()
{
    // The rows typed for a master row that was never posted: nothing in the database has them.
    if (!isActive())
        return;
    // A row still being typed is dropped first, so that only posted rows are left to sort out.
    if (isEditing())
        cancel();
    std::vector<RowImage> kept;
    for (RowImage &image : takeRows())
        if (image.status != UpdateStatus::Inserted)
            kept.push_back(std::move(image));
    putRows(std::move(kept));
}

// ---------------------------------------------------------------- properties and access

void KvxClientDataSet::SetKVXOptions(KvxClientDataSetOptions options)
{
    if (IsNested())
        options &= ~KvxClientDataSetOptions(ctoAutoApplyUpdates);
    m_options = options;
}

// The level goes down to the data sets nested at this moment; one linked later keeps its own.
void KvxClientDataSet::SetKVXAccessLevel(KvxClientAccessLevel level)
{
    m_accessLevel = level;
    for (KvxClientDataSet *d : nestedDataSets())
        d->SetKVXAccessLevel(level);
}

bool KvxClientDataSet::canModify() const
{
    // SetQBE and ExecQBE have to work whatever the access level or read-only setting is.
    if (m_qbeBusy)
        return true;
    if (!DataSet::canModify() || m_accessLevel != ctalFullAccess)
        return false;
    // While a master at any level holds an example row, there is no real row for a detail to
    // belong to.
    for (const KvxClientDataSet *m = masterClient(); m; m = m->masterClient())
        if (m->QBEMode())
            return false;
    return true;
}

void KvxClientDataSet::editMaster()
{
    // A nested row is written with its master's row: the master has to be posted.
    if (DataSet *m = masterDataSet(); m && m->state() == DataSetState::Browse && !m->isEmpty() && !m_qbeBusy)
        m->edit();
}

void KvxClientDataSet::doBeforeInsert()
{
    // Unlike edit and delete, insert is let through while m_qbeBusy is set, because SetQBE appends
    // the example row even at the query-only level.
    if (m_accessLevel == ctalQueryOnly && !m_qbeBusy)
        abortSilently();
    editMaster();
    DataSet::doBeforeInsert();
}

void KvxClientDataSet::doBeforeEdit()
{
    if (m_accessLevel == ctalQueryOnly)
        abortSilently();
    editMaster();
    DataSet::doBeforeEdit();
}

void KvxClientDataSet::doBeforeDelete()
{
    if (m_accessLevel == ctalQueryOnly)
        abortSilently();
    editMaster();
    DataSet::doBeforeDelete();
}

void KvxClientDataSet::doBeforePost()
{
    // The example row is a search, never a row to write.
    if (m_qbeMode && !m_qbeBusy)
        abortSilently();
    // The key is checked after the base's hook, so values filled in there are included.
    DataSet::doBeforePost();
    requireUniqueKey();
}

void KvxClientDataSet::requireUniqueKey()
{
    // The rows in memory are the table's index: a key typed twice is refused at once, before
    // anything is written.
    const auto keys = keyFieldList();
    if (keys.empty())
        return;
    std::vector<Value> key;
    // A key with a null part is not compared at all, so such a row passes this check.
    for (const Field *k : keys) {
        key.push_back(k->value());
        if (isNull(key.back()))
            return;
    }
    const auto same = [&](const std::function<Value(const Field *)> &valueOf) {
        for (size_t i = 0; i < keys.size(); ++i)
            if (!sameValue(valueOf(keys[i]), key[i]))
                return false;
        return true;
    };
    bool taken = false;
    // The current row is skipped, as it would match itself.
    for (int row = 0; !taken && row < fetchedRowCount(); ++row)
        if (row != currentRow())
            taken = same([&](const Field *f) { return valueAt(row, f); });
    // Parked groups count too: a key used under master 8 is refused under master 7. A deleted row
    // frees its key for use again.
    for (auto it = m_groups.cbegin(); !taken && it != m_groups.cend(); ++it)
        for (const RowImage &image : it.value())
            if (!taken && image.status != UpdateStatus::Deleted)
                taken = same([&](const Field *f) {
                    return f->index() < int(image.values.size()) ? image.values[size_t(f->index())] : Value();
                });
    if (!taken)
        return;
    // The user has been told by now, so the post ends with the silent abort and no second message
    // appears.
    ShowError(SKeyViolation);
    keys.front()->focusControl();
    abortSilently();
}

// Settles the current row before the data set moves, closes or applies. An example row is
// cancelled; in an ordinary edit the nested data sets are settled before this one.
void KvxClientDataSet::checkBrowseMode()
{
    if (isActive() && m_qbeMode && !m_qbeBusy && isEditing()) {
        // Leaving the example row leaves query by example.
        m_qbeMode = false;
        cancel();
        restoreReadOnly();
    } else if (isActive() && isEditing() && !m_qbeMode) {
        // Rows of nested data sets are written with this row: they are posted first, and
        // leaving this row posts it when they changed.
        std::vector<KvxClientDataSet *> tree;
        collectTree(tree);
        // Walking backwards settles the deepest data sets first, so that their changes are already
        // counted when the pending check below runs.
        for (auto it = tree.rbegin(); it != tree.rend(); ++it)
            if (*it != this)
                (*it)->checkBrowseMode();
        bool nestedPending = false;
        // Changes may also sit in parked groups, which updatesPending is not asked about.
        for (const KvxClientDataSet *d : tree) {
            nestedPending = nestedPending || (d != this && d->updatesPending());
            for (const auto &group : d->m_groups)
                for (const RowImage &image : group)
                    nestedPending = nestedPending || image.status != UpdateStatus::Unmodified;
        }
        // editMaster can put a master row into edit without changing any of its fields. It is
        // still posted here, so that the pending nested rows are written with it.
        if (!isModified() && nestedPending) {
            post();
            return;
        }
    }
    DataSet::checkBrowseMode();
}

// Works once for each saved value; with nothing saved it leaves the read-only setting alone.
void KvxClientDataSet::restoreReadOnly()
{
    if (m_readOnlyBeforeQBE)
        setReadOnly(*m_readOnlyBeforeQBE);
    m_readOnlyBeforeQBE.reset();
}

// ---------------------------------------------------------------- rows

void KvxClientDataSet::openCursor()
{
    // Groups of an earlier opening are dropped before anything is read.
    m_groups.clear();
    m_groupKey.clear();
    m_merged = false;
    if (m_providerName.isEmpty()) {
        // No provider: an in-memory table of the declared fields.
        DataSet::openCursor();
        return;
    }
    KvxDataSetProvider::Packet packet = requireProvider().GetRecords(m_commandText);
    std::vector<ColumnDef> columns;
    for (const KvxDataSetProvider::Column &c : packet.columns)
        columns.push_back({c.name, c.type, c.size, c.scale, c.origin});
    // Columns are bound before the rows are looked at, because rowKey finds the link columns
    // through the fields.
    bindColumns(columns);
    for (size_t i = 0; i < packet.columns.size(); ++i)
        field(int(i))->setKey(packet.columns[i].key);
    if (IsNested()) {
        // Every master row's rows are read now; those of the current one are shown.
        m_groupKey = masterKey();
        for (std::vector<Value> &values : packet.rows) {
            const QString key = rowKey(values);
            // With the master on 7 and rows for 7, 7 and 8, two rows are shown and one is parked
            // under "8". Parked rows start as unmodified, with no place in the pending order.
            if (key == m_groupKey)
                addFetchedRow(std::move(values));
            else
                m_groups[key].push_back({std::move(values), {}, UpdateStatus::Unmodified, -1});
        }
    } else {
        for (std::vector<Value> &values : packet.rows)
            addFetchedRow(std::move(values));
    }
    setAllFetched();
}

std::vector<std::pair<QString, Value>> KvxClientDataSet::writeRecord(UpdateKind kind)
{
    if (m_providerName.isEmpty())
        return {};
    return requireProvider().ApplyRecord(*this, kind, m_links, m_autoIncFieldName);
}

// Gives a new row a temporary key counted down from zero: -1 for the first after opening, then -2.
// Negative numbers keep it apart from positive keys in the database. The link fields are copied
// from the master's current row, which puts the new row in the visible group.
void KvxClientDataSet::doOnNewRecord()
{
    --m_newRowCounter;
    // An example row gets neither value, since each filled field would become a search condition.
    if (!m_qbeBusy) {
        if (!m_autoIncFieldName.isEmpty())
            fieldByName(m_autoIncFieldName)->setAsString(QString::number(m_newRowCounter));
        std::vector<Field *> masterFields, linkFields;
        detailLinkFields(masterFields, linkFields);
        for (size_t i = 0; i < masterFields.size(); ++i)
            linkFields[i]->setValue(masterFields[i]->value());
    }
    DataSet::doOnNewRecord();
}

void KvxClientDataSet::doAfterOpen()
{
    m_newRowCounter = 0;
    DataSet::doAfterOpen();
}

void KvxClientDataSet::doAfterClose()
{
    m_groups.clear();
    m_merged = false;
    // An ordinary close ends query by example; during SetQBE and ExecQBE the mode is left for them
    // to set.
    m_qbeMode = m_qbeBusy && m_qbeMode;
    // Nested data sets close along with their master and are not reopened by it; Refresh does that
    // itself.
    for (KvxClientDataSet *d : nestedDataSets())
        d->close();
    DataSet::doAfterClose();
}

void KvxClientDataSet::doAfterPost()
{
    // A nested data set waits for its root. If applying throws, neither the refresh nor the base's
    // hook is reached.
    if (m_options.testFlag(ctoAutoApplyUpdates) && !IsNested()) {
        ApplyUpdates();
        if (m_options.testFlag(ctoAutoRefresh))
            Refresh();
    }
    DataSet::doAfterPost();
}

// Deleting a nested row leaves the master in edit, so that posting the master carries the deletion
// with it.
void KvxClientDataSet::doAfterDelete()
{
    if (m_options.testFlag(ctoAutoApplyUpdates) && !IsNested())
        ApplyUpdates();
    else if (IsNested())
        editMaster();
    DataSet::doAfterDelete();
}

void KvxClientDataSet::doBeforeCancel()
{
    // Noted before cancelling, because the edit state is gone by the time doAfterCancel runs.
    m_revertOnCancel = state() == DataSetState::Edit && updateStatus() != UpdateStatus::Unmodified;
    if (state() == DataSetState::Insert && !m_qbeMode)
        for (KvxClientDataSet *d : nestedDataSets())
            d->discardGroup();
    DataSet::doBeforeCancel();
}

// The flag is cleared on every cancel, even when the other conditions prevent the revert.
void KvxClientDataSet::doAfterCancel()
{
    // Only the row cancelled loses its pending change: other rows a failed apply kept stay.
    if (std::exchange(m_revertOnCancel, false) && m_options.testFlag(ctoAutoApplyUpdates) && !IsNested())
        revertRecord();
    DataSet::doAfterCancel();
}

// ---------------------------------------------------------------- applying

void KvxClientDataSet::ApplyUpdates()
{
    // Called on a nested data set, the work goes to the root, so the tree is written as one unit.
    if (KvxClientDataSet *r = root(); r != this) {
        r->ApplyUpdates();
        return;
    }
    if (!isActive())
        return;
    std::vector<KvxClientDataSet *> tree;
    collectTree(tree);
    for (auto it = tree.rbegin(); it != tree.rend(); ++it)
        (*it)->checkBrowseMode();
    // Posting can run handlers that open or close nested data sets, so the tree is collected
    // afresh.
    tree.clear();
    collectTree(tree);
    KvxDataSetProvider *provider = m_providerName.isEmpty() ? nullptr : &requireProvider();
    // All providers of the tree work with the root provider's generated keys, emptied first so
    // that none from an earlier run remain.
    if (provider) {
        provider->ClearGeneratedKeys();
        for (KvxClientDataSet *ds : tree)
            if (KvxDataSetProvider *p = ds->Provider(); p && p != provider)
                p->ShareGeneratedKeys(*provider);
    }
    // Traces of an earlier failure are cleared, and the groups merged so that rows of masters not
    // on show are written too.
    for (KvxClientDataSet *ds : tree) {
        ds->m_failedRow.reset();
        ds->m_refreshAfterRevert = false;
        ds->mergeGroups();
    }

    // The callbacks below may run only when a caller's transaction ends; guarded pointers let them
    // skip data sets destroyed by then.
    std::vector<QPointer<KvxClientDataSet>> all(tree.begin(), tree.end());
    const auto split = [all] {
        for (const auto &ds : all)
            if (ds)
                ds->splitGroups();
    };
    // Works in separate passes: all data sets are committed, then split, then given their new-row
    // counters. AfterApplyUpdates comes last, so a handler finds the whole tree settled.
    const auto committed = [all, split] {
        for (const auto &ds : all)
            if (ds)
                ds->commitUpdates();
        split();
        for (const auto &ds : all)
            if (ds)
                ds->m_newRowCounter = ds->lowestTemporaryKey();
        for (const auto &ds : all)
            if (ds && ds->AfterApplyUpdates)
                ds->AfterApplyUpdates(*ds);
    };
    bool joined = false;
    try {
        if (!provider) {
            for (KvxClientDataSet *ds : tree)
                ds->DataSet::applyCachedUpdates();
            committed();
            return;
        }
        WorkScope work(provider->Database());
        // Kept outside the try block because the catch needs it after the WorkScope is gone.
        joined = work.joined();
        // One mark per data set is taken before the first row is written, so a rollback gives back
        // only what this run applied.
        std::vector<int> marks;
        for (KvxClientDataSet *ds : tree)
            marks.push_back(ds->applyMark());
        // Rows written in a transaction that is rolled back are pending again, as typed.
        work.onRollback([all, marks, split] {
            for (size_t i = 0; i < all.size(); ++i)
                if (all[i])
                    all[i]->forgetApply(marks[i]);
            split();
        });
        work.onCommit(committed);
        // Tree order writes a master's rows before those of its details.
        for (KvxClientDataSet *ds : tree)
            ds->DataSet::applyCachedUpdates();
        work.commit();
    } catch (...) {
        // A caller's transaction settles the rows when it ends; otherwise they are back now.
        if (!joined) {
            // Does nothing where the rollback has already split the rows; it matters for failures
            // with no provider or before the callback was registered.
            split();
            bool refresh = false;
            bool pending = false;
            for (const auto &ds : all) {
                if (!ds)
                    continue;
                ds->showFailedRow();
                refresh = refresh || ds->m_refreshAfterRevert;
                pending = pending || ds->updatesPending() || ds->isEditing();
            }
            // Refresh refuses to run with changes pending, and an edit that showFailedRow has just
            // begun must not be lost.
            if (refresh && !pending)
                Refresh();
        }
        throw;
    }
}

// With keys 12, -3 and 40 the result is -3, and the next new row gets -4 because doOnNewRecord
// counts down first.
int KvxClientDataSet::lowestTemporaryKey() const
{
    // 0, unless a row kept its temporary key (a row the provider's hook wrote itself): the
    // next new row must not take the same one.
    const Field *f = m_autoIncFieldName.isEmpty() ? nullptr : findField(m_autoIncFieldName);
    int lowest = 0;
    if (!f)
        return lowest;
    const auto take = [&](const Value &v) {
        bool ok = false;
        const int n = v.toInt(&ok);
        if (ok && n < lowest)
            lowest = n;
    };
    for (int row = 0; row < fetchedRowCount(); ++row)
        take(valueAt(row, f));
    for (const auto &group : m_groups)
        for (const RowImage &image : group)
            if (f->index() < int(image.values.size()))
                take(image.values[size_t(f->index())]);
    return lowest;
}

// Finds the row whose key was refused by comparing its data values, since merging and splitting
// may have changed its position. The row is put into edit with the focus on its first key field,
// ready to be corrected.
void KvxClientDataSet::showFailedRow()
{
    if (!m_failedRow)
        return;
    // The saved values are taken out, so the row is looked for once only.
    const std::vector<Value> want = *std::exchange(m_failedRow, std::nullopt);
    if (!isActive() || isEditing())
        return;
    std::vector<Field *> data;
    for (Field *f : fields())
        if (f->fieldKind() == FieldKind::Data)
            data.push_back(f);
    for (int row = 0; row < fetchedRowCount(); ++row) {
        bool same = data.size() == want.size();
        for (size_t i = 0; same && i < data.size(); ++i)
            same = sameValue(valueAt(row, data[i]), want[i]);
        if (same) {
            setCurrentRow(row);
            edit();
            if (const auto keys = keyFieldList(); !keys.empty())
                keys.front()->focusControl();
            return;
        }
    }
}

// Decides what happens to a row that could not be written. A delete refused because of dependents
// is reverted and asks for a refresh; a duplicate key stops the run and remembers the row for
// showFailedRow; anything else stops it with the error's text.
void KvxClientDataSet::doUpdateError(const std::exception &error, UpdateKind kind, UpdateAction &action)
{
    const auto *engine = dynamic_cast<const FbError *>(&error);
    // An error that does not come from the engine has code 0 and so matches neither special case.
    const int code = engine ? BdeErrorCode(engine->gdsCodes()) : 0;
    QString text;
    action = UpdateAction::Abort;
    if (kind == UpdateKind::Delete && code == kMasterHasDetails) {
        text = SMasterHasDetailRecords;
        action = UpdateAction::Revert;
        m_refreshAfterRevert = true;
    } else if (kind != UpdateKind::Delete && code == kKeyViolation) {
        text = SKeyViolation;
        std::vector<Value> values;
        for (const Field *f : fields())
            if (f->fieldKind() == FieldKind::Data)
                values.push_back(f->value());
        m_failedRow = std::move(values);
    } else if (engine) {
        // The translated code is preferred; without one, Firebird's own number is shown.
        text = QString::number(code ? code : qint64(engine->gdsCode())) + u" - "_s + engine->message();
    } else {
        text = ErrorText(error);
    }
    ShowError(text);
    // Handlers run after the message and may change the action. For a delete, OnReconcileError
    // sees what OnDeleteError left there.
    if (kind == UpdateKind::Delete && OnDeleteError)
        OnDeleteError(*this, error, kind, action);
    if (OnReconcileError)
        OnReconcileError(*this, error, kind, action);
}

// Cancels this data set and those nested in it, leaving its masters alone. The three passes
// matter: while merged, no group is swapped when a master moves, and splitting waits until every
// master row is final.
void KvxClientDataSet::CancelAllUpdates()
{
    std::vector<KvxClientDataSet *> tree;
    collectTree(tree);
    for (KvxClientDataSet *ds : tree)
        ds->mergeGroups();
    for (KvxClientDataSet *ds : tree)
        ds->cancelUpdates();
    for (KvxClientDataSet *ds : tree)
        ds->splitGroups();
}

void KvxClientDataSet::Refresh()
{
    if (KvxClientDataSet *r = root(); r != this) {
        r->Refresh();
        return;
    }
    if (!isActive())
        return;
    checkBrowseMode();
    std::vector<KvxClientDataSet *> tree;
    collectTree(tree);
    // Reopening would throw pending changes away, so a change anywhere in the tree, parked groups
    // included, stops the refresh before anything is closed.
    for (const KvxClientDataSet *ds : tree) {
        bool pending = ds->updatesPending();
        for (const auto &group : ds->m_groups)
            for (const RowImage &image : group)
                pending = pending || image.status != UpdateStatus::Unmodified;
        if (pending)
            throw DataSetError(u"Há alterações pendentes: grave-as ou cancele-as antes de atualizar os dados."_s);
    }
    // The current key is read now because closing loses the row; it serves to find the same row
    // again afterwards.
    const auto keys = keyFieldList();
    QStringList names;
    std::vector<Value> values;
    for (const Field *k : keys) {
        names << k->fieldName();
        values.push_back(k->value());
    }
    // Collected before closing, which also closes the nested data sets. They are reopened masters
    // first, since a detail needs its master's row to choose its group.
    std::vector<QPointer<KvxClientDataSet>> nested;
    for (KvxClientDataSet *ds : tree)
        if (ds != this)
            nested.emplace_back(ds);
    disableControls();
    try {
        close();
        open();
        for (const auto &ds : nested)
            if (ds)
                ds->open();
        // A null first key, as in an empty table, leaves the cursor where opening put it.
        if (!names.isEmpty() && !isNull(values.front()))
            locate(names.join(u';'), values);
    } catch (...) {
        enableControls();
        throw;
    }
    enableControls();
}

// ---------------------------------------------------------------- query by example

void KvxClientDataSet::DoGetAllTable()
{
    // Any answer but yes ends the query silently, before OnGetAllTable is called.
    if (m_options.testFlag(ctoWarningOnGetAllTable) && ShowConfirmation(qbe::GetAllTableQuestion()) != mrYes)
        abortSilently();
    if (OnGetAllTable)
        OnGetAllTable(*this);
}

void KvxClientDataSet::DoAfterSetQBE()
{
    if (AfterSetQBE)
        AfterSetQBE(*this);
}

void KvxClientDataSet::DoAfterExecQBE()
{
    if (AfterExecQBE)
        AfterExecQBE(*this);
}

void KvxClientDataSet::DoBeforeSetQBE()
{
    if (BeforeSetQBE)
        BeforeSetQBE(*this);
}

void KvxClientDataSet::DoBeforeExecQBE()
{
    if (BeforeExecQBE)
        BeforeExecQBE(*this);
}

QString KvxClientDataSet::BuildQBESQL()
{
    return qbe::BuildQBESQL(fields(), m_noQBEFieldNames, m_driverName, qbe::OriginRule::DropDatabaseOnlyWithTwoDots);
}

// Also closes the data set, so whatever is needed from the current row has to be read before this
// call.
QString KvxClientDataSet::AddWhereClause(const QString &statement, const QString &condition)
{
    close();
    return qbe::AddWhereClause(statement, condition);
}

// Enters query by example: the data set is reopened with no rows and an empty row is appended for
// the search values. Without a provider nothing happens.
void KvxClientDataSet::SetQBE()
{
    if (m_providerName.isEmpty())
        return;
    BusyFlag busy(m_qbeBusy);
    DoBeforeSetQBE();
    // Saved only once: entering the mode again must not take the false set below for the original
    // setting.
    if (!m_readOnlyBeforeQBE)
        m_readOnlyBeforeQBE = isReadOnly();
    setReadOnly(false);
    std::optional<WaitCursor> cursor(std::in_place, Qt::WaitCursor);
    std::optional<QString> taken;
    // Runs on success and on failure alike. m_qbeBusy is cleared before DoAfterSetQBE, so the
    // handler works under the normal editing rules, and the read-only setting returns only if the
    // mode was not reached.
    const auto finish = [&] {
        m_qbeBusy = false;
        if (!m_qbeMode)
            restoreReadOnly();
        if (taken)
            restoreProviderStatement(*taken);
        cursor.reset();
        DoAfterSetQBE();
    };
    try {
        close();
        m_qbeMode = false;
        taken = takeProviderStatement();
        // The condition is never true, so the reopened data set has its columns but no rows.
        m_commandText = AddWhereClause(m_baseStatement, u"0 = 1"_s);
        open();
        // Set only after a successful open, and before append so that the new row already counts
        // as the example.
        m_qbeMode = true;
        if (state() != DataSetState::Insert)
            append();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// Builds conditions from the example row, reopens the data set with them and leaves the mode. The
// custom where clause is added in any case.
void KvxClientDataSet::ExecQBE()
{
    if (m_providerName.isEmpty())
        return;
    BusyFlag busy(m_qbeBusy);
    // Called before the controls are disabled, so a handler that throws leaves them as they were.
    DoBeforeExecQBE();
    disableControls();
    std::optional<WaitCursor> cursor(std::in_place, Qt::BusyCursor);
    std::optional<QString> taken;
    const auto finish = [&] {
        m_qbeBusy = false;
        if (taken)
            restoreProviderStatement(*taken);
        cursor.reset();
        enableControls();
    };
    try {
        taken = takeProviderStatement();
        // The example row is read before AddWhereClause or close can discard it; a closed data set
        // gives no condition.
        const QString condition = isActive() ? BuildQBESQL() : QString();
        // Without any condition the whole table comes: DoGetAllTable may refuse (silently),
        // leaving the data set as it was.
        if (condition.isEmpty() && m_customWhereClause.isEmpty())
            DoGetAllTable();
        close();
        m_qbeMode = false;
        // Starts again from the provider's own statement, so conditions of earlier searches do not
        // pile up.
        QString statement = AddWhereClause(m_baseStatement, condition);
        statement = AddWhereClause(statement, m_customWhereClause);
        m_commandText = statement;
        // The read-only setting comes back whether or not the open succeeds. A refusal in
        // DoGetAllTable never gets this far, so the example row stays open for typing.
        try {
            open();
        } catch (...) {
            restoreReadOnly();
            throw;
        }
        restoreReadOnly();
        // This handler runs with m_qbeBusy still set and the controls disabled, and an error in it
        // passes through finish like any other.
        DoAfterExecQBE();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

} // namespace kvx

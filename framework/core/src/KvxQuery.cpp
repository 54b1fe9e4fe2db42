/*
 * Runs a query with cached changes that can double as its own search form. SetQBE reopens the
 * statement with a condition no row meets and appends a blank row for the user to fill; ExecQBE
 * turns that row into conditions, adds them to m_baseStatement and reopens with the rows found.
 * m_baseStatement stays free of those conditions, while m_qbeMode and m_qbeBusy tell the editing
 * hooks which stage is running. With qtoAutoApplyUpdates set, a post or delete sends the pending
 * changes of this query and its active details to the database in one transaction.
 */
#include "kvx/KvxQuery.h"

#include "KvxBusyFlag.h"
#include "KvxWaitCursor.h"

#include "kvx/KvxError.h"
#include "kvx/KvxQBE.h"
#include "kvx/KvxStoredProc.h"
#include "kvx/Messages.h"
#include "kvx/TrataErrosBDE.h"

#include "vireo/db/Abort.h"
#include "vireo/db/DataSource.h"
#include "vireo/db/Session.h"
#include "vireo/db/WorkScope.h"

#include <QPointer>

#include <optional>

using namespace Qt::StringLiterals;

namespace kvx {

using namespace vireo::db;

using detail::BusyFlag;
using detail::WaitCursor;

KvxQuery::KvxQuery(QObject *owner) : Query(owner) {}

KvxQuery::~KvxQuery() = default;

KvxStoredProc *KvxQuery::AutoKeyStoredProc() const { return m_autoKeyStoredProc; }
void KvxQuery::SetAutoKeyStoredProc(KvxStoredProc *proc) { m_autoKeyStoredProc = proc; }

void KvxQuery::setSql(const QString &sql)
{
    Query::setSql(sql);
    if (!m_settingQbeStatement)
        m_baseStatement = sql.toUpper();
}

// Goes straight to Query::setSql so that m_baseStatement keeps the caller's statement. If the 0 =
// 1 condition of SetQBE got into it, the next ExecQBE would add its own conditions to that and
// find nothing.
void KvxQuery::setQbeStatement(const QString &sql)
{
    m_settingQbeStatement = true;
    try {
        Query::setSql(sql);
    } catch (...) {
        m_settingQbeStatement = false;
        throw;
    }
    m_settingQbeStatement = false;
}

void KvxQuery::loaded()
{
    // The database is chosen before the base class finishes loading; with none open, the one
    // already set stays.
    if (m_options.testFlag(qtoAutoDatabaseName))
        if (auto db = Session::firstOpen())
            setDatabase(*db);
    Query::loaded();
    m_baseStatement = sql().toUpper();
}

// ---------------------------------------------------------------- access level

void KvxQuery::SetKVXAccessLevel(KvxQueryAccessLevel level)
{
    if (level == m_accessLevel)
        return;
    m_accessLevel = level;
    for (DataSet *detail : detailDataSets())
        if (auto *q = qobject_cast<KvxQuery *>(detail))
            q->SetKVXAccessLevel(level);
}

bool KvxQuery::canModify() const
{
    // m_qbeBusy stands in for the access check alone, so SetQBE can append its blank row to a
    // query-only data set. The walk up the masters still applies: a detail stays locked while a
    // master at any depth is inserting or in QBE mode.
    bool result = m_qbeBusy || (Query::canModify() && m_accessLevel == qtalFullAccess);
    const DataSource *source = masterSource();
    DataSet *master = source ? source->dataSet() : nullptr;
    while (result && master) {
        if (master->state() == DataSetState::Insert)
            result = false;
        else if (const auto *q = qobject_cast<const KvxQuery *>(master); q && q->QBEMode())
            result = false;
        source = master->masterSource();
        master = source ? source->dataSet() : nullptr;
    }
    return result;
}

void KvxQuery::doBeforeInsert()
{
    // The search row is an insert too, so query-only access lets it through in QBE mode.
    if (m_accessLevel == qtalQueryOnly && !m_qbeMode)
        abortSilently();
    Query::doBeforeInsert();
}

void KvxQuery::doBeforeEdit()
{
    if (m_accessLevel == qtalQueryOnly)
        abortSilently();
    Query::doBeforeEdit();
}

void KvxQuery::doBeforeDelete()
{
    if (m_accessLevel == qtalQueryOnly)
        abortSilently();
    // Has to be read before the row is deleted: doAfterDelete needs to know whether cancelling
    // would also drop older changes.
    m_deleteAlone = !updatesPending();
    Query::doBeforeDelete();
}

// ---------------------------------------------------------------- after events

void KvxQuery::doAfterInsert()
{
    // A new detail row starts with its master's link values, paired by position; the shorter list
    // decides how many are copied.
    if (masterSource() && masterSource()->dataSet()) {
        std::vector<Field *> masterFields, detailFields;
        detailLinkFields(masterFields, detailFields);
        for (size_t i = 0; i < masterFields.size() && i < detailFields.size(); ++i)
            detailFields[i]->setAsString(masterFields[i]->asString());
    }
    Query::doAfterInsert();
}

void KvxQuery::doAfterPost()
{
    if (!m_autoKeyFieldName.isEmpty() && m_autoKeyStoredProc)
        m_autoKeyStoredProc->execProc();
    if (m_options.testFlag(qtoAutoApplyUpdates))
        ApplyUpdates();
    Query::doAfterPost();
}

void KvxQuery::doAfterDelete()
{
    if (m_options.testFlag(qtoAutoApplyUpdates)) {
        // A delete the database refuses brings the row back: left pending, it would hide a row
        // that is still in the table and be tried again by the next write. Changes that were
        // waiting from before stay as they were.
        const bool alone = m_deleteAlone;
        try {
            ApplyUpdates();
        } catch (...) {
            if (alone && updatesPending())
                cancelUpdates();
            throw;
        }
    }
    Query::doAfterDelete();
}

void KvxQuery::doAfterCancel()
{
    if (m_options.testFlag(qtoAutoApplyUpdates))
        cancelUpdates();
    Query::doAfterCancel();
}

void KvxQuery::doAfterClose() { CloseDetailsAfterClose(*this); }

void KvxQuery::CloseDetailsAfterClose(DataSet &dataSet)
{
    if (AfterClose)
        AfterClose(dataSet);
    if (m_options.testFlag(qtoAutoCloseDetails))
        for (DataSet *detail : detailDataSets())
            detail->close();
}

// ---------------------------------------------------------------- applying

void KvxQuery::applyTree(DataSet &dataSet)
{
    // Master before details, so that a new master row exists when the rows pointing to it are
    // written. A closed detail is skipped with everything below it.
    dataSet.applyCachedUpdates();
    for (DataSet *detail : dataSet.detailDataSets())
        if (detail->isActive())
            applyTree(*detail);
}

void KvxQuery::commitTree(DataSet &dataSet)
{
    dataSet.commitUpdates();
    for (DataSet *detail : dataSet.detailDataSets())
        if (detail->isActive())
            commitTree(*detail);
}

void KvxQuery::ApplyUpdates()
{
    Database db = resolvedDatabase();
    // Joins a transaction the caller opened, so that several data sets are written all or
    // nothing; the changes become the rows' own only when it is committed.
    WorkScope work(db);
    applyTree(*this);
    // An outer transaction may commit after this query is destroyed, so the callback holds a
    // QPointer and does nothing once it is null.
    work.onCommit([self = QPointer<KvxQuery>(this)] {
        if (self)
            self->commitTree(*self);
    });
    work.commit();
}

void KvxQuery::doUpdateError(const std::exception &error, UpdateKind, UpdateAction &action)
{
    // The abort rolls the transaction back through the scopes it leaves.
    ShowError(TrataErrosBDE(error));
    action = UpdateAction::Abort;
}

// ---------------------------------------------------------------- keys

QString KvxQuery::GetKeyFieldValue(DataSet &dataSet)
{
    if (!m_autoKeyStoredProc)
        throw EKvxError(u"KvxQuery.AutoKeyStoredProc não definido"_s);
    // Each input parameter takes the field named like it without its first character: PCODIGO
    // reads the new value of CODIGO.
    for (Param &p : m_autoKeyStoredProc->params())
        if (p.paramType() == ParamType::Input)
            p.setValue(dataSet.fieldByName(p.name().mid(1))->newValue());
    m_autoKeyStoredProc->execProc();
    return m_autoKeyStoredProc->paramByName(u"Result"_s).asString();
}

// ---------------------------------------------------------------- query by example

void KvxQuery::DoGetAllTable()
{
    // Any answer but mrYes aborts. ExecQBE has not closed the data set at that point, so the
    // search row survives.
    if (m_options.testFlag(qtoWarningOnGetAllTable) &&
        ShowConfirmation(qbe::GetAllTableQuestion()) != mrYes)
        abortSilently();
    if (OnGetAllTable)
        OnGetAllTable(*this);
}

void KvxQuery::DoAfterSetQBE()
{
    if (AfterSetQBE)
        AfterSetQBE(*this);
}

void KvxQuery::DoAfterExecQBE()
{
    if (AfterExecQBE)
        AfterExecQBE(*this);
}

void KvxQuery::DoBeforeSetQBE()
{
    if (BeforeSetQBE)
        BeforeSetQBE(*this);
}

void KvxQuery::DoBeforeExecQBE()
{
    if (BeforeExecQBE)
        BeforeExecQBE(*this);
}

void KvxQuery::SetQBE()
{
    if (sql().trimmed().isEmpty())
        return;
    // The busy flag lets the blank row in; it never outlives the step, even when a handler
    // refuses it.
    BusyFlag busy(m_qbeBusy);
    DoBeforeSetQBE();
    disableControls();
    std::optional<WaitCursor> cursor(std::in_place, Qt::WaitCursor);
    // Runs after success and failure alike. The blank row is appended while m_qbeBusy is still
    // set, because canModify would otherwise refuse it under query-only access; the flag drops
    // before AfterSetQBE is raised.
    const auto finish = [&] {
        enableControls();
        if (isActive() && state() != DataSetState::Insert)
            append();
        m_qbeBusy = false;
        DoAfterSetQBE();
        cursor.reset();
    };
    try {
        close();
        m_driverName = driverName();
        // 0 = 1 holds for no row, so the open brings just the columns, which give the blank row
        // its fields.
        setQbeStatement(AddWhereClause(m_baseStatement, u"0 = 1"_s));
        open();
        // Set before finish() appends, or doBeforeInsert would abort the row under query-only
        // access.
        m_qbeMode = true;
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void KvxQuery::ExecQBE()
{
    if (sql().trimmed().isEmpty())
        return;
    BusyFlag busy(m_qbeBusy);
    DoBeforeExecQBE();
    disableControls();
    std::optional<WaitCursor> cursor(std::in_place, Qt::BusyCursor);
    const auto finish = [&] {
        m_qbeBusy = false;
        cursor.reset();
        enableControls();
    };
    try {
        m_driverName = driverName();
        // Has to be built before close(), while the search row still holds what the user typed. A
        // data set that is not open gives no condition.
        const QString condition = isActive() ? BuildQBESQL() : QString();
        // Without any condition the whole table comes: DoGetAllTable may refuse (silently).
        if (condition.isEmpty() && m_customWhereClause.isEmpty())
            DoGetAllTable();
        close();
        m_qbeMode = false;
        QString statement = AddWhereClause(m_baseStatement, condition);
        statement = AddWhereClause(statement, m_customWhereClause);
        setQbeStatement(statement);
        // AfterExecQBE is raised even when the open fails; the error then goes on to the caller.
        try {
            open();
        } catch (...) {
            DoAfterExecQBE();
            throw;
        }
        DoAfterExecQBE();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void KvxQuery::ListFieldNames(QStringList &list, const QString &names) { qbe::ListFieldNames(list, names); }

QString KvxQuery::BuildQBESQL()
{
    return qbe::BuildQBESQL(fields(), m_noQBEFieldNames, m_driverName, qbe::OriginRule::DropDatabaseWhenTwoOrMoreDots);
}

QString KvxQuery::AddWhereClause(const QString &statement, const QString &condition)
{
    // The query is closed as a side effect, so callers must read what they need from its rows
    // first.
    close();
    return qbe::AddWhereClause(statement, condition);
}

} // namespace kvx

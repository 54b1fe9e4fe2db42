/*
 * Takes a snapshot of the query's state as plain flags and derives from it which commands are
 * allowed, so the rules themselves need no query.
 */
#include "kvx/KvxDBViewRules.h"

#include "kvx/KvxQuery.h"

namespace kvx {

using vireo::db::DataSetState;

KvxDBViewRules::State KvxDBViewRules::read(const KvxQuery &query, bool gridGrouped)
{
    State s;
    s.active = query.isActive();
    // SetKey counts as editing too, which turns browsing commands off.
    s.editing = query.isEditing() || query.state() == DataSetState::SetKey;
    s.qbe = query.QBEMode();
    s.bof = query.bof();
    s.eof = query.eof();
    s.empty = query.isEmpty();
    s.canModify = query.canModify();
    s.grouped = gridGrouped;
    return s;
}

KvxDBViewRules::KvxDBViewRules(const State &s)
{
    const bool browse = s.active && !s.editing;
    first = browse && !s.qbe && !s.bof;
    next = browse && !s.qbe && !s.eof;
    expand = s.grouped && browse && !s.qbe && !s.eof;
    // Insert stays on in query by example even without the right to modify. While an example row
    // is being edited, only insert and execQBE are true.
    insert = (browse && s.canModify) || s.qbe;
    remove = browse && s.canModify && !s.empty && !s.qbe;
    post = s.active && s.editing && s.canModify && !s.qbe;
    setQBE = browse;
    execQBE = s.qbe;
    formGrid = browse && !s.qbe;
}

} // namespace kvx

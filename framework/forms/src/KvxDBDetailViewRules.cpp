#include "kvx/KvxDBDetailViewRules.h"

namespace kvx {

namespace {

bool browsing(const KvxDBViewRules::State &s) { return s.active && !s.editing; }

bool saving(const KvxDBViewRules::State &s) { return s.active && s.editing && s.canModify && !s.qbe; }

} // namespace

KvxDBDetailViewRules::KvxDBDetailViewRules(const State &s)
{
    const KvxDBViewRules::State &f = s.masterFocused ? s.master : s.detail;
    const KvxDBViewRules focused(f);
    first = focused.first;
    next = focused.next;
    expand = focused.expand;
    insert = (browsing(f) && f.canModify) || s.master.qbe || s.detail.qbe;
    remove = focused.remove;
    formGrid = focused.formGrid;
    print = browsing(f) && !f.empty;
    // The query by example is the master's alone, wherever the focus is.
    setQBE = browsing(s.master);
    execQBE = s.master.qbe;
    if (s.gridPage) {
        post = saving(s.master) || saving(s.detail);
    } else {
        post = saving(s.master);
        // Neither query is left half edited behind the grids.
        formGrid = !s.master.editing && !s.detail.editing;
    }
}

} // namespace kvx

#include "kvx/KvxDBTreeViewRules.h"

namespace kvx {

KvxDBTreeViewRules::KvxDBTreeViewRules(const KvxDBViewRules::State &s)
{
    const bool browse = s.active && !s.editing;
    // Without the right to change the rows the buttons would do nothing at all.
    add = browse && s.canModify;
    tree = browse;
    remove = browse && !s.empty && s.canModify;
    post = s.active && s.editing && s.canModify;
    // Also while the query is closed: changing pages opens it again after a failure.
    formGrid = !s.editing;
    first = browse && !s.bof;
    next = browse && !s.eof;
}

} // namespace kvx

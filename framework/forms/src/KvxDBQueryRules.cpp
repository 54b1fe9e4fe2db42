/*
 * Derives from the query's state what a search form allows; example mode shuts off moving and
 * preview.
 */
#include "kvx/KvxDBQueryRules.h"

namespace kvx {

KvxDBQueryRules::KvxDBQueryRules(const KvxDBViewRules::State &s)
{
    first = s.active && !s.qbe && !s.bof;
    next = s.active && !s.qbe && !s.eof;
    setQBE = s.active && !s.editing;
    execQBE = s.qbe;
    preview = s.active && !s.qbe;
    queryPanel = s.qbe;
}

} // namespace kvx

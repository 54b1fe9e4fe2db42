#pragma once

#include "kvx/KvxDBViewRules.h"

namespace kvx {

// When the actions of a search-only view are enabled, and when its query panel takes input.
struct KvxDBQueryRules
{
    explicit KvxDBQueryRules(const KvxDBViewRules::State &state);

    bool first = false; // also prior
    bool next = false;  // also last
    bool setQBE = false;
    bool execQBE = false;
    bool preview = false;
    bool queryPanel = false; // search fields are typed only while the example row is offered
};

} // namespace kvx

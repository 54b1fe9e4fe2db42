#pragma once

#include "kvx/KvxDBViewRules.h"

namespace kvx {

// When the actions of a tree view are enabled, from the state of its master query.
struct KvxDBTreeViewRules
{
    explicit KvxDBTreeViewRules(const KvxDBViewRules::State &state);

    bool add = false;    // "Inclui registro" and "Incluir registro filho"
    bool tree = false;   // "Reduz" and "Expande"
    bool remove = false;
    bool post = false;   // also cancel
    bool formGrid = false;
    bool first = false;  // also prior, on the list page
    bool next = false;   // also last
};

} // namespace kvx

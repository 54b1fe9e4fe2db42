#pragma once

#include "kvx/KvxDBViewRules.h"

namespace kvx {

// When the actions of a master/detail view are enabled. The record actions follow the query
// of the grid that had the focus; the form page has rules of its own for saving and for
// going back to the grids.
struct KvxDBDetailViewRules
{
    struct State
    {
        KvxDBViewRules::State master;
        KvxDBViewRules::State detail;
        bool masterFocused = false; // the master grid had the focus, else the detail grid
        bool gridPage = true;       // the grids' page is the active one
    };

    explicit KvxDBDetailViewRules(const State &state);

    bool first = false;  // also prior
    bool next = false;   // also last
    bool expand = false; // also collapse
    bool insert = false;
    bool remove = false;
    bool post = false;   // also cancel
    bool setQBE = false;
    bool execQBE = false;
    bool formGrid = false;
    bool print = false;  // also the exports and the column chooser
};

} // namespace kvx

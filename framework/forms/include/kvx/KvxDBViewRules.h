#pragma once

namespace kvx {

class KvxQuery;

// When the record actions of a data-bound view are enabled, from the state of its master query
// and its grid. A plain value: the view applies it to its actions at idle time.
struct KvxDBViewRules
{
    // What the rules read.
    struct State
    {
        bool active = false;    // the query is open
        bool editing = false;   // edit, insert or search-key state
        bool qbe = false;       // the query is in query-by-example mode
        bool bof = true;
        bool eof = true;
        bool empty = true;
        bool canModify = false;
        bool grouped = false;   // the grid groups by at least one column
    };
    static State read(const KvxQuery &query, bool gridGrouped);

    explicit KvxDBViewRules(const State &state);

    bool first = false;  // also prior
    bool next = false;   // also last
    bool expand = false; // also collapse
    bool insert = false;
    bool remove = false;
    bool post = false;   // also cancel
    bool setQBE = false;
    bool execQBE = false;
    bool formGrid = false;
};

} // namespace kvx

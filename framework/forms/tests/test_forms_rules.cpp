/*
 * Checks the enabling rules as plain calculation: a State goes into the constructor of a rules
 * object, and the flags that come out are compared with a table, with no window or database. The
 * helpers build common states such as browsing() and editing(), and cases copy one and change what
 * matters. For two of the rule classes enabled() packs the flags into a string of letters, so one
 * comparison covers them all and a failure shows both sets.
 */
#include "kvx/KvxDBDetailViewRules.h"
#include "kvx/KvxDBQueryRules.h"
#include "kvx/KvxDBTreeViewRules.h"
#include "kvx/KvxDBViewRules.h"

#include <gtest/gtest.h>

#include <string>

using kvx::KvxDBViewRules;

namespace {

// The enabled actions as letters: F first/prior, N next/last, X expand/collapse, I insert,
// D delete, P post/cancel, S Nova consulta, E Executar consulta, G form/list.
std::string enabled(const KvxDBViewRules &r)
{
    std::string out;
    // The table fixes the order of the letters, FNXIDPSEG. Expected strings must follow it:
    // \"GSI\" would never match, even with the right actions enabled.
    const std::pair<bool, char> flags[] = {{r.first, 'F'}, {r.next, 'N'},    {r.expand, 'X'},
                                           {r.insert, 'I'}, {r.remove, 'D'}, {r.post, 'P'},
                                           {r.setQBE, 'S'}, {r.execQBE, 'E'}, {r.formGrid, 'G'}};
    for (const auto &[on, letter] : flags)
        if (on)
            out += letter;
    return out;
}

// A row in the middle of a filled, modifiable dataset, the base that other states are copied from.
// Being at neither end, it enables both directions of movement.
KvxDBViewRules::State browsing()
{
    KvxDBViewRules::State s;
    s.active = true;
    s.bof = false;
    s.eof = false;
    s.empty = false;
    s.canModify = true;
    return s;
}

} // namespace

TEST(KvxDBViewRules, EnablingTable)
{
    struct Case
    {
        const char *name;
        KvxDBViewRules::State state;
        const char *expected;
    };
    std::vector<Case> cases;
    // A default State stands for a closed dataset, for which no action is enabled.
    cases.push_back({"closed", KvxDBViewRules::State{}, ""});
    cases.push_back({"middle row", browsing(), "FNIDSG"});
    {
        auto s = browsing();
        s.bof = true;
        cases.push_back({"first row", s, "NIDSG"});
    }
    {
        // Being at the end switches off both N and X, so a grouped list on its last row gives
        // \"FIDSG\", compared with \"FNXIDSG\" elsewhere.
        auto s = browsing();
        s.eof = true;
        s.grouped = true;
        cases.push_back({"last row, grouped: no expanding at the end", s, "FIDSG"});
    }
    {
        auto s = browsing();
        s.grouped = true;
        cases.push_back({"grouped", s, "FNXIDSG"});
    }
    {
        auto s = browsing();
        // An empty dataset is at its beginning and its end at once. Inserting, a new query and
        // switching pages remain, while deleting does not.
        s.bof = s.eof = s.empty = true;
        cases.push_back({"empty", s, "ISG"});
    }
    {
        auto s = browsing();
        s.canModify = false;
        cases.push_back({"query only", s, "FNSG"});
    }
    {
        auto s = browsing();
        s.editing = true;
        cases.push_back({"editing", s, "P"});
    }
    {
        auto s = browsing();
        s.editing = true;
        // Even saving is off here: P needs both an edit in progress and a dataset that may change.
        s.canModify = false;
        cases.push_back({"editing what cannot change", s, ""});
    }
    {
        // SetQBE leaves a blank example row being inserted.
        auto s = browsing();
        s.qbe = true;
        s.editing = true;
        s.grouped = true;
        cases.push_back({"QBE", s, "IE"});
        // push_back() stored a copy, so changing s does not touch the case above. The expected
        // letters stay \"IE\": inserting in QBE does not depend on canModify.
        s.canModify = false;
        cases.push_back({"QBE, query only", s, "IE"});
    }
    {
        auto s = browsing();
        // With the example row posted, starting a new query becomes possible again, but moving
        // between rows stays off although bof and eof are false.
        s.qbe = true;
        cases.push_back({"QBE row posted", s, "ISE"});
    }
    for (const Case &c : cases)
        EXPECT_EQ(enabled(KvxDBViewRules(c.state)), c.expected) << c.name;
}

namespace {

using kvx::KvxDBDetailViewRules;
using kvx::KvxDBQueryRules;
using kvx::KvxDBTreeViewRules;

// bof, eof and empty keep their defaults, because the QBE expectations do not set them.
KvxDBViewRules::State qbe()
{
    KvxDBViewRules::State s;
    s.active = true;
    s.editing = true; // the example row
    s.qbe = true;
    s.canModify = true;
    return s;
}

KvxDBViewRules::State empty()
{
    auto s = browsing();
    s.empty = true;
    s.bof = s.eof = true;
    return s;
}

KvxDBViewRules::State editing()
{
    auto s = browsing();
    s.editing = true;
    return s;
}

// R print/exports/chooser, besides the letters of enabled().
std::string enabled(const KvxDBDetailViewRules &r)
{
    std::string out;
    // R comes after the letters of the other overload, so an expected string ends in R when
    // printing is enabled.
    const std::pair<bool, char> flags[] = {{r.first, 'F'}, {r.next, 'N'},    {r.expand, 'X'},  {r.insert, 'I'},
                                           {r.remove, 'D'}, {r.post, 'P'},   {r.setQBE, 'S'}, {r.execQBE, 'E'},
                                           {r.formGrid, 'G'}, {r.print, 'R'}};
    for (const auto &[on, letter] : flags)
        if (on)
            out += letter;
    return out;
}

} // namespace

TEST(KvxDBDetailViewRules, RecordActionsFollowTheFocusedGridsQuery)
{
    struct Case
    {
        const char *name;
        // Focus decides whose rows count for the record actions: browsing master rows with no
        // details give \"FNIDSGR\" from the master but \"ISG\" from the detail. Saving is less
        // strict, since on the grid page an edited detail enables P even with the master focused.
        KvxDBViewRules::State master, detail;
        bool masterFocused, gridPage;
        const char *expected;
    } cases[] = {
        {"master focused", browsing(), empty(), true, true, "FNIDSGR"},
        {"detail focused, no details: nothing to delete or print", browsing(), empty(), false, true, "ISG"},
        {"detail focused, rows", browsing(), browsing(), false, true, "FNIDSGR"},
        {"master in QBE: insert and Executar consulta whatever the focus", qbe(), KvxDBViewRules::State{}, false,
         true, "IE"},
        {"detail edited, master focused: saving still possible", browsing(), editing(), true, true, "FNIDPSGR"},
        {"form page, detail edited: no post, no form/list", browsing(), editing(), false, false, "S"},
        {"form page, master edited: post only", editing(), browsing(), true, false, "P"},
        {"form page, both browsing", browsing(), browsing(), false, false, "FNIDSGR"},
    };
    for (const Case &c : cases) {
        KvxDBDetailViewRules::State s;
        s.master = c.master;
        s.detail = c.detail;
        s.masterFocused = c.masterFocused;
        s.gridPage = c.gridPage;
        EXPECT_EQ(enabled(KvxDBDetailViewRules(s)), c.expected) << c.name;
    }
}

TEST(KvxDBQueryRules, ThePanelTakesInputOnlyInQueryByExample)
{
    const KvxDBQueryRules inQbe(qbe());
    EXPECT_TRUE(inQbe.queryPanel);
    EXPECT_TRUE(inQbe.execQBE);
    // Flags joined by || under EXPECT_FALSE must all be off, and those joined by && under
    // EXPECT_TRUE must all be on, so one line settles the group.
    EXPECT_FALSE(inQbe.setQBE || inQbe.first || inQbe.next || inQbe.preview);
    const KvxDBQueryRules found(browsing());
    EXPECT_FALSE(found.queryPanel || found.execQBE);
    EXPECT_TRUE(found.setQBE && found.first && found.next && found.preview);
    const KvxDBQueryRules closed(KvxDBViewRules::State{});
    EXPECT_FALSE(closed.queryPanel || closed.setQBE || closed.preview || closed.first || closed.next);
}

TEST(KvxDBTreeViewRules, EnablingTable)
{
    auto readOnly = browsing();
    readOnly.canModify = false;
    struct Case
    {
        const char *name;
        KvxDBViewRules::State state;
        // The columns follow this order in each row. A closed dataset still allows formGrid here,
        // unlike KvxDBViewRules, where closed enables nothing; editing leaves only post.
        bool add, tree, remove, post, formGrid;
    } cases[] = {
        {"closed: only changing pages, which opens it", KvxDBViewRules::State{}, false, false, false, false, true},
        {"browsing", browsing(), true, true, true, false, true},
        {"empty", empty(), true, true, false, false, true},
        {"editing", editing(), false, false, false, true, false},
        {"query only", readOnly, false, true, false, false, true},
    };
    for (const Case &c : cases) {
        const KvxDBTreeViewRules r(c.state);
        EXPECT_EQ(r.add, c.add) << c.name;
        EXPECT_EQ(r.tree, c.tree) << c.name;
        EXPECT_EQ(r.remove, c.remove) << c.name;
        EXPECT_EQ(r.post, c.post) << c.name;
        EXPECT_EQ(r.formGrid, c.formGrid) << c.name;
    }
}

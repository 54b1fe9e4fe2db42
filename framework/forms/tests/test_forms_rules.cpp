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
    const std::pair<bool, char> flags[] = {{r.first, 'F'}, {r.next, 'N'},    {r.expand, 'X'},
                                           {r.insert, 'I'}, {r.remove, 'D'}, {r.post, 'P'},
                                           {r.setQBE, 'S'}, {r.execQBE, 'E'}, {r.formGrid, 'G'}};
    for (const auto &[on, letter] : flags)
        if (on)
            out += letter;
    return out;
}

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
    cases.push_back({"closed", KvxDBViewRules::State{}, ""});
    cases.push_back({"middle row", browsing(), "FNIDSG"});
    {
        auto s = browsing();
        s.bof = true;
        cases.push_back({"first row", s, "NIDSG"});
    }
    {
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
        s.canModify = false;
        cases.push_back({"QBE, query only", s, "IE"});
    }
    {
        auto s = browsing();
        s.qbe = true;
        cases.push_back({"QBE row posted", s, "ISE"});
    }
    for (const Case &c : cases)
        EXPECT_EQ(enabled(KvxDBViewRules(c.state)), c.expected) << c.name;
}

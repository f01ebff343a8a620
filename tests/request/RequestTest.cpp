#include <gtest/gtest.h>

#include <set>
#include <string>

#include "request/Request.h"

namespace {

using namespace zandor;

std::string Dashed(std::string_view f) { return "--" + std::string(f); }
std::string DashedValue(std::string_view f, std::string_view v) { return Dashed(f) + " " + std::string(v); }
std::string Keyword(std::string_view f)
{
    const TOption* o = FindOption(f);
    return std::string(o != nullptr && !o->Keyword.empty() ? o->Keyword : f);
}
std::string KeywordValue(std::string_view f, std::string_view v) { return Keyword(f) + "=" + std::string(v); }

const TSpelling Tool{Dashed, DashedValue}, Module{Keyword, KeywordValue};

TError Build(const std::vector<std::pair<std::string, std::string>>& fields, TRequest& r)
{
    for (const auto& [name, text] : fields)
        if (TError e = SetField(r, name, text))
            return e;
    return Finish(r);
}

TEST(OptionTable, NamesAndKeywordsAreUniqueAndEveryRowCanBeApplied)
{
    std::set<std::string_view> names, keywords;
    for (const TOption& o : Options()) {
        if (o.Kind == TKind::Usage) {
            EXPECT_NE(FindOption(o.Name), nullptr) << o.Name << ": a usage row of no option";
            continue;
        }
        EXPECT_TRUE(names.insert(o.Name).second) << o.Name;
        EXPECT_TRUE(o.Keyword.empty() || keywords.insert(o.Keyword).second) << o.Keyword;
        EXPECT_NE(o.Apply, nullptr) << o.Name;
        EXPECT_FALSE(o.Help.empty()) << o.Name;
        EXPECT_EQ(o.Kind == TKind::Flag, o.Metavar.empty()) << o.Name;
    }
}

// Each front end spells the same refusal its own way; names that are no
// field stay as they are.
TEST(Spelling, EachFrontEndNamesFieldsItsOwnWay)
{
    const struct {
        const char* reason;
        const char* tool;
        const char* module;
    } cases[] = {
        {"{param} and {grid} both set a", "--param and --grid both set a", "params and axes both set a"},
        {"RS (sweep 1, {dt=0.5}); try a smaller {dt}", "RS (sweep 1, --dt 0.5); try a smaller --dt",
         "RS (sweep 1, dt=0.5); try a smaller dt"},
        {"{fi} {nosuch} {", "--fi {nosuch} {", "currents {nosuch} {"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Spell(c.reason, Tool), c.tool);
        EXPECT_EQ(Spell(c.reason, Module), c.module);
    }
}

// A refusal carries its field and the value as given; rules between fields
// carry none.
TEST(Request, RefusalsNameTheFieldAndTheValueAsGiven)
{
    const struct {
        std::vector<std::pair<std::string, std::string>> fields;
        const char* field;
        const char* value;
        const char* reason;
    } cases[] = {
        {{{"sweeps", "0"}}, "sweeps", "0", "outside 1 to 1000"},
        {{{"jobs", "x"}}, "jobs", "x", "not a whole number"},
        {{{"window", "5"}}, "window", "5", "expected MIN,MAX as whole milliseconds"},
        {{{"fi", "0:1"}}, "fi", "0:1", "expected FROM:TO:STEP in pA"},
        {{{"param", "C=0"}}, "param", "C=0", "C must be above 0"},
        {{{"current", "100"}}, "current", "100", "outside 1e-06 to 70 pA"},
        {{{"cell", "FS"}, {"current", "100"}}, "", "", ""}, // a cell opens the range
        {{{"grid", "a=0:1:1"}, {"fi", "0:1:1"}}, "", "", "{grid} runs its own points"},
        {{{"feature", "A"}, {"grid", "current=0:1:1"}}, "grid", "current=0:1:1", "the paper's protocol"},
    };
    for (const auto& c : cases) {
        TRequest r;
        const TError e = Build(c.fields, r);
        EXPECT_EQ(e.Field, c.field) << c.fields[0].second;
        EXPECT_EQ(e.Value, c.value) << c.fields[0].second;
        EXPECT_EQ(e.HasValue, *c.field != 0) << c.fields[0].second;
        if (*c.reason != 0)
            EXPECT_NE(e.Reason.find(c.reason), std::string::npos) << e.Reason;
        else
            EXPECT_EQ(e.Reason, "");
    }
}

// The job follows from the fields, whatever their order.
TEST(Request, TheJobFollowsFromTheFields)
{
    const struct {
        std::vector<std::pair<std::string, std::string>> fields;
        TJob job;
    } cases[] = {
        {{}, TJob::Rows},
        {{{"spikes", ""}}, TJob::Spikes},
        {{{"phase", "p.png"}}, TJob::Phase},
        {{{"fi", "0:10:5"}}, TJob::Fi},
        {{{"grid", "a=0:1:1"}, {"cell", "FS"}}, TJob::Grid},
        {{{"feature", "A"}}, TJob::Pattern},
        {{{"grid", "a=0:1:1"}, {"feature", "B"}}, TJob::PatternGrid},
        {{{"atlas", "a.png"}}, TJob::Atlas},
        {{{"version", ""}, {"cell", "IB"}}, TJob::Version},
    };
    for (const auto& c : cases) {
        TRequest r;
        ASSERT_FALSE(Build(c.fields, r)) << int(c.job);
        EXPECT_EQ(r.Job, c.job) << int(c.job);
    }
}

// Parameters follow the cell, whichever comes first; with several cells each
// gets them.
TEST(Request, ParametersFollowEveryCellGiven)
{
    TRequest r;
    ASSERT_FALSE(Build({{"param", "d=3"}, {"cell", "FS"}, {"cell", "IB"}, {"fi", "0:1:1"}}, r));
    EXPECT_STREQ(r.Cell->Name, "IB");
    ASSERT_EQ(r.CellParams.size(), 2u);
    EXPECT_EQ(r.CellParams[0].d, 3.0f);
    EXPECT_EQ(r.CellParams[0].k, FindCellType("FS")->Params.k);
    EXPECT_EQ(r.Params.d, 3.0f);
}

} // namespace

#include <gtest/gtest.h>

#include <set>
#include <span>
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

// Within each front end; two tools may each have a row of one name, which
// the module then spells as one keyword.
TEST(OptionTable, NamesAndKeywordsAreUniqueAndEveryRowCanBeApplied)
{
    for (const unsigned front : {SweepJobs, NetworkJobs}) {
        std::set<std::string_view> names, keywords;
        for (const TOption& o : Options()) {
            if ((o.Jobs & front) == 0)
                continue;
            if (o.Kind == TKind::Usage) {
                EXPECT_NE(FindOption(o.Name, front), nullptr) << o.Name << ": a usage row of no option";
                continue;
            }
            EXPECT_TRUE(names.insert(o.Name).second) << o.Name;
            EXPECT_TRUE(o.Keyword.empty() || keywords.insert(o.Keyword).second) << o.Keyword;
            EXPECT_EQ(FindOption(o.Name)->Keyword, o.Keyword) << o.Name;
            EXPECT_NE(o.Apply, nullptr) << o.Name;
            EXPECT_FALSE(o.Help.empty()) << o.Name;
            EXPECT_EQ(o.Kind == TKind::Flag, o.Metavar.empty()) << o.Name;
        }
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

// Fields given in turn to a fresh request; what the first refusal names
// (no field and no value for a rule between fields; no reason: none).
struct TRefusal {
    std::vector<std::pair<std::string, std::string>> fields;
    const char* field;
    const char* value;
    const char* reason;
};

void ExpectRefusals(std::span<const TRefusal> cases, const TRequest& fresh)
{
    for (const TRefusal& c : cases) {
        TRequest r = fresh;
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

// A refusal carries its field and the value as given; rules between fields
// carry none.
TEST(Request, RefusalsNameTheFieldAndTheValueAsGiven)
{
    const TRefusal cases[] = {
        {{{"sweeps", "0"}}, "sweeps", "0", "outside 1 to 1000"},
        {{{"sweeps", "99999999999999999999"}}, "sweeps", "99999999999999999999", "outside 1 to 1000"},
        {{{"jobs", "x"}}, "jobs", "x", "not a whole number"},
        {{{"window", "5"}}, "window", "5", "expected MIN,MAX as whole milliseconds"},
        {{{"fi", "0:1"}}, "fi", "0:1", "expected FROM:TO:STEP in pA"},
        {{{"param", "C=0"}}, "param", "C=0", "C must be above 0"},
        {{{"current", "100"}}, "current", "100", "outside 1e-06 to 70 pA"},
        {{{"cell", "FS"}, {"current", "100"}}, "", "", ""}, // a cell opens the range
        {{{"grid", "a=0:1:1"}, {"fi", "0:1:1"}}, "", "", "{grid} runs its own points"},
        {{{"feature", "A"}, {"grid", "current=0:1:1"}}, "grid", "current=0:1:1", "the paper's protocol"},
    };
    ExpectRefusals(cases, TRequest());
}

// A network's fields as zandor-net and zandor.network give them: the same
// ranges and the same rules, a refusal naming the field it is about.
TEST(Request, NetworkRefusalsNameTheFieldAndTheValueAsGiven)
{
    const TRefusal cases[] = {
        {{{"seed", "18446744073709551615"}}, "", "", ""}, // all of 64 bits
        {{{"seed", "18446744073709551616"}}, "seed", "18446744073709551616", "outside 0 to 18446744073709551615"},
        {{{"seed", "-1"}}, "seed", "-1", "outside 0 to 18446744073709551615"},
        {{{"neurons", "4294967296"}}, "neurons", "4294967296", "outside 1 to 4294967295"},
        {{{"duration", "1.5"}}, "duration", "1.5", "not a whole number"},
        {{{"stdp-decay", "1.5"}}, "stdp-decay", "1.5", "outside 0 to 1"},
        {{{"weight-max", "0"}}, "weight-max", "0", "not above 0"},
        {{{"of", "1,x"}}, "of", "1,x", "not up to 1000 neuron numbers"},
        {{{"sweeps", "5"}}, "", "", "no field sweeps"}, // zandor-sweep's
        {{{"model", "spnet"}, {"neurons", "124"}}, "neurons", "124", "spnet needs 125 or more"},
        {{{"model", "random"}, {"neurons", "10"}, {"in-degree", "10"}}, "in-degree", "10", "above {neurons} - 1 (9)"},
        {{{"in-degree", "10"}}, "", "", "{in-degree} and {max-delay} are for {model=random}"},
        {{{"cells", "c.csv"}, {"neurons", "5"}}, "", "", "{cells} and {edges} give the whole network"},
        {{{"stdp-keep", "0.5"}, {"weights", "w.png"}}, "", "", "{stdp-keep} is for learning synapses"},
        {{{"model", "spnet"}, {"snapshot-every", "1"}}, "", "", "{snapshot-every} needs {out}"},
        {{{"record", "v"}, {"of", "1000"}, {"out", "x.h5"}}, "", "", "{of}: neuron 1000 is not below {neurons}"},
    };
    ExpectRefusals(cases, NetworkRequest());
    TRequest r = NetworkRequest();
    ASSERT_FALSE(Build({{"seed", "18446744073709551615"}, {"stdp", ""}, {"stdp-every", "500"}}, r));
    EXPECT_EQ(r.Job, TJob::Network);
    EXPECT_EQ(r.Net.Seed, UINT64_MAX);
    EXPECT_TRUE(r.Net.Plastic());
    EXPECT_EQ(r.Net.Rule.Every, 500u);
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

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <set>
#include <span>
#include <string>

#include "request/Checks.h"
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
        // A default is named as one: the user gave no --in-degree 100.
        {{{"model", "random"}, {"neurons", "50"}},
         "",
         "",
         "{neurons=50}: the default {in-degree=100} needs at least 101 neurons; give a smaller {in-degree}"},
        {{{"raster", "r.png"}, {"raster-from", "1000"}}, "", "", "(the default {duration} of 1000 ms)"},
        {{{"raster", "r.png"}, {"raster-from", "5"}, {"duration", "5"}}, "", "", "({duration=5})"},
        {{{"weight-max", "1000001"}}, "weight-max", "1000001", "above 1000000"},
        {{{"out", "x.txt"}}, "out", "x.txt", "must end in .h5, .hdf5 or .hdf"},
        {{{"out", "x.h5.csv"}}, "out", "x.h5.csv", "must end in .h5, .hdf5 or .hdf"},
        {{{"out", "x.HDF5"}, {"raster", "r.PNG"}}, "", "", ""}, // extensions in either case
        {{{"stdp", ""}, {"weights", "w.Svg"}}, "", "", ""},
    };
    ExpectRefusals(cases, NetworkRequest());
    TRequest r = NetworkRequest();
    ASSERT_FALSE(Build({{"seed", "18446744073709551615"}, {"stdp", ""}, {"stdp-every", "500"}}, r));
    EXPECT_EQ(r.Job, TJob::Network);
    EXPECT_EQ(r.Net.Seed, UINT64_MAX);
    EXPECT_TRUE(r.Net.Plastic());
    EXPECT_EQ(r.Net.Rule.Every, 500u);
}

// Two of a run's files under one name: an output written over another, or
// over what the run reads, is refused before anything is built, however the
// name is written. Resuming from the checkpoint the run keeps is not.
TEST(Request, OneFileIsNotTwoOfARunsFiles)
{
    const std::string here = std::filesystem::current_path().string();
    const TRefusal cases[] = {
        {{{"out", "same.h5"}, {"checkpoint", "same.h5"}}, "checkpoint", "same.h5", "the same file as {out}"},
        {{{"out", "same.h5"}, {"checkpoint", "./same.h5"}}, "checkpoint", "./same.h5", "the same file as {out}"},
        {{{"stdp", ""}, {"raster", "p.png"}, {"weights", "d/../p.png"}},
         "weights",
         "d/../p.png",
         "the same file as {raster}; give each output its own name"},
        {{{"out", "r.h5"}, {"resume", here + "/r.h5"}},
         "out",
         "r.h5",
         "the same file as {resume}, which the run reads"},
        {{{"cells", "c.h5"}, {"out", ".//c.h5"}}, "out", ".//c.h5", "the same file as {cells}, which the run reads"},
        {{{"cells", "c.csv"}, {"edges", "e.ck"}, {"out", "o.h5"}, {"checkpoint", "e.ck"}},
         "checkpoint",
         "e.ck",
         "the same file as {edges}, which the run reads"},
        {{{"out", "o.h5"}, {"checkpoint", "c.ck"}, {"resume", "./c.ck"}}, "", "", ""},
        {{{"out", "o.h5"}, {"checkpoint", "o.h5.ck"}, {"raster", "o.h5.png"}}, "", "", ""},
    };
    ExpectRefusals(cases, NetworkRequest());
}

// A number reads the same wherever it is given (an option, a column of
// zandor-net's tables): decimal, optionally signed, and a value too small
// for a double is what strtod makes of it.
TEST(Request, NumbersAreReadAsStrtodReadsDecimals)
{
    const struct {
        const char* text;
        double value; // when read
        const char* reason;
    } cases[] = {
        {"0.02", 0.02, ""},
        {"+0.02", 0.02, ""},
        {"-2.5e3", -2500, ""},
        {"+.5", 0.5, ""},
        {"1e-400", 0, ""},
        {"-1e-400", -0.0, ""},
        {"4e-320", 4e-320, ""}, // subnormal, kept
        {"1e400", 0, "out of range"},
        {"-1e400", 0, "out of range"},
        {"0x8", 0, "not a decimal number"},
        {"-0X1p3", 0, "not a decimal number"},
        {"+-1", 0, "not a number"},
        {"++1", 0, "not a number"},
        {"+", 0, "not a number"},
        {"", 0, "not a number"},
        {" 1", 0, "not a number"},
        {"1,5", 0, "not a number"},
        {"inf", 0, "not a finite number"},
        {"+nan", 0, "not a finite number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 7;
        EXPECT_EQ(ParseNumber(c.text, value), c.reason);
        if (*c.reason == 0) {
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(std::signbit(value), std::signbit(c.value));
        }
    }
    // Whole numbers take the same sign and refuse hexadecimal alike.
    TRequest r = NetworkRequest();
    EXPECT_FALSE(SetField(r, "seed", "+5"));
    EXPECT_EQ(r.Net.Seed, 5u);
    EXPECT_EQ(SetField(r, "seed", "0x8").Reason, "not a decimal number");
    EXPECT_EQ(SetField(r, "seed", "+-5").Reason, "not a whole number");
}

// What --help says of a network option's range is what its check takes:
// both ends of "LO to HI" and "at most HI", and not LO of "above LO".
TEST(OptionTable, TheHelpsRangesAreTheChecks)
{
    const std::regex range(R"(\((-?[0-9.]+) to (-?[0-9.]+)[;)])"), above(R"(above (-?[0-9.]+))"),
        atMost(R"(at most\s+(-?[0-9.]+))");
    int checked = 0;
    for (const TOption& o : Options()) {
        if ((o.Jobs & NetworkJobs) == 0 || (o.Kind != TKind::Number && o.Kind != TKind::Whole))
            continue;
        SCOPED_TRACE(std::string(o.Name));
        std::string help(o.Help);
        std::replace(help.begin(), help.end(), '\n', ' ');
        std::smatch m;
        auto takes = [&](const std::string& text) {
            TRequest r = NetworkRequest();
            return !SetField(r, o, text);
        };
        if (std::regex_search(help, m, range)) {
            EXPECT_TRUE(takes(m[1])) << m[1];
            EXPECT_TRUE(takes(m[2])) << m[2];
            ++checked;
        }
        if (std::regex_search(help, m, above)) {
            EXPECT_FALSE(takes(m[1])) << m[1];
        }
        if (std::regex_search(help, m, atMost)) {
            EXPECT_TRUE(takes(m[1])) << m[1];
        }
    }
    EXPECT_GT(checked, 0);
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

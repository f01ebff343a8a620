// The option table against what users read: --help and the man page.
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "request/Options.h"
#include "tests/sweep/SweepRunTest.h"

namespace {

// troff spells a minus as \-.
std::string Troff(std::string_view text)
{
    std::string s;
    for (const char c : text)
        s += c == '-' ? std::string("\\-") : std::string(1, c);
    return s;
}

// The lines of the man page's OPTIONS section that follow a .TP: one per
// entry.
std::vector<std::string> ManEntries()
{
    std::ifstream in(ZANDOR_SOURCE_DIR "/docs/man/zandor-sweep.1");
    std::vector<std::string> entries;
    bool options = false, tagged = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".SH", 0) == 0)
            options = line == ".SH OPTIONS";
        else if (options && tagged)
            entries.push_back(line);
        tagged = options && line == ".TP";
    }
    return entries;
}

TEST(SweepDocs, EveryOptionOfTheTableIsInTheHelpAndTheManPage)
{
    const std::string help = RunSweep({"--help"}).out;
    const std::vector<std::string> man = ManEntries();
    ASSERT_FALSE(man.empty());
    for (const zandor::TOption& o : zandor::Options()) {
        if (o.Kind == zandor::TKind::Usage)
            continue;
        EXPECT_NE(help.find("--" + std::string(o.Name)), std::string::npos) << o.Name;
        const std::string tag = o.Metavar.empty()
                                    ? "\\-\\-" + Troff(o.Name)
                                    : ".BI \\-\\-" + Troff(o.Name) + " \" " + std::string(o.Metavar) + "\"";
        EXPECT_TRUE(std::any_of(man.begin(), man.end(), [&](const std::string& e) { return e.find(tag) != e.npos; }))
            << tag;
    }
}

TEST(SweepDocs, EveryOptionOfTheManPageIsInTheTable)
{
    const std::regex first(R"(\\-\\-([a-z\\-]+))");
    for (const std::string& entry : ManEntries()) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(entry, m, first)) << entry;
        std::string name = m[1];
        name = std::regex_replace(name, std::regex(R"(\\-)"), "-");
        EXPECT_NE(zandor::FindOption(name), nullptr) << entry;
    }
}

} // namespace

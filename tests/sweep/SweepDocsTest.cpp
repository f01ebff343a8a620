// The option table against what users read: --help and the man page.
#include <set>
#include <sstream>

#include "request/Options.h"
#include "tests/common/ManPage.h"
#include "tests/sweep/SweepRunTest.h"

namespace {

const char* const Page = ZANDOR_SOURCE_DIR "/docs/man/zandor-sweep.1";

TEST(SweepDocs, EveryOptionOfTheTableIsInTheHelpAndTheManPage)
{
    const std::string help = RunSweep({"--help"}).out;
    const std::vector<std::string> man = ManEntries(Page);
    // Without entries the reverse test below would loop over nothing and pass, so an empty page
    // fails here.
    ASSERT_FALSE(man.empty());
    for (const zandor::TOption& o : zandor::Options()) {
        // Skips usage entries and options whose job mask shares no bit with the sweep tool's.
        if (o.Kind == zandor::TKind::Usage || (o.Jobs & zandor::SweepJobs) == 0)
            continue;
        EXPECT_NE(help.find("--" + std::string(o.Name)), std::string::npos) << o.Name;
        const std::string tag = ManTag(o.Name, o.Metavar);
        EXPECT_TRUE(std::any_of(man.begin(), man.end(), [&](const std::string& e) { return e.find(tag) != e.npos; }))
            << tag;
    }
}

TEST(SweepDocs, EveryOptionOfTheManPageIsInTheTable)
{
    // The reverse direction catches a page entry left behind after its option was renamed or
    // removed.
    for (const std::string& entry : ManEntries(Page))
        EXPECT_NE(zandor::FindOption(ManOption(entry), zandor::SweepJobs), nullptr) << entry;
}

} // namespace

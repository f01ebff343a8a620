// The program's command line: what each argument list asks for, and the one
// line that names a bad argument.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

using TAction = TCommandLine::TAction;

// Columns left out of a row default to "", so a row that succeeds without naming a platform or
// display also demands that both come back empty. In an Error row only the quoted text is
// compared, not these two.
struct TCase {
    const char* name;
    QStringList args; // after the program's name
    TAction action;
    const char* platform = "";
    const char* display = "";
    const char* named = ""; // what the error line must quote
};

// Found by gtest through the argument's namespace, so it has to stay beside TCase; a failure then
// prints the row's name instead of raw bytes.
void PrintTo(const TCase& c, std::ostream* os) { *os << c.name; }

// Several rows fix precedence: help beats version even when it is typed second, and a bad argument
// is still an error after a valid --version.
const TCase kCases[] = {
    {"NoArgument", {}, TAction::Run},
    {"EndOfOptionsAlone", {"--"}, TAction::Run},
    {"Help", {"--help"}, TAction::Help},
    {"HelpShort", {"-h"}, TAction::Help},
    {"HelpWinsOverVersion", {"--version", "--help"}, TAction::Help},
    {"Version", {"--version"}, TAction::Version},
    {"VersionShort", {"-v"}, TAction::Version},
    {"VersionWithPlatform", {"-platform", "offscreen", "-v"}, TAction::Version, "offscreen"},
    {"Platform", {"-platform", "offscreen"}, TAction::Run, "offscreen"},
    {"PlatformAndDisplayInline", {"--platform=xcb", "-display=:5"}, TAction::Run, "xcb", ":5"},
    {"Display", {"-display", ":7"}, TAction::Run, "", ":7"},
    {"Reverse", {"-reverse"}, TAction::Error, "", "", "'-reverse'"},
    {"ReverseAfterVersion", {"--version", "--reverse"}, TAction::Error, "", "", "'--reverse'"},
    {"Style", {"-style", "fusion"}, TAction::Error, "", "", "'-style'"},
    {"Geometry", {"-geometry=10x10"}, TAction::Error, "", "", "'-geometry=10x10'"},
    {"Title", {"-qwindowtitle", "x"}, TAction::Error, "", "", "'-qwindowtitle'"},
    {"CompactedShortOptions", {"-hv"}, TAction::Error, "", "", "'-hv'"},
    {"Positional", {"file.txt"}, TAction::Error, "", "", "'file.txt'"},
    {"AfterEndOfOptions", {"--", "-h"}, TAction::Error, "", "", "'-h'"},
    {"PlatformWithoutValue", {"-platform"}, TAction::Error, "", "", "'-platform'"},
    {"EmptyDisplay", {"-display="}, TAction::Error, "", "", "'-display'"},
    {"ValueForHelp", {"--help=yes"}, TAction::Error, "", "", "'--help'"},
};

class CommandLine : public ::testing::TestWithParam<TCase> {};

TEST_P(CommandLine, AsksForTheRightThing)
{
    const TCase& c = GetParam();
    // The full path stands where argv[0] would, yet the error has to open with "Zandor: ", so the
    // path must not leak into the message.
    const TCommandLine got = ParseCommandLine(QStringList{QStringLiteral("/usr/bin/Zandor")} + c.args);
    EXPECT_EQ(got.Action, c.action);
    if (c.action == TAction::Error) {
        EXPECT_TRUE(got.Error.startsWith(QStringLiteral("Zandor: "))) << got.Error.toStdString();
        EXPECT_TRUE(got.Error.contains(QString::fromUtf8(c.named))) << got.Error.toStdString();
        EXPECT_TRUE(got.Error.contains(QStringLiteral("--help"))) << got.Error.toStdString();
        EXPECT_FALSE(got.Error.contains(QLatin1Char('\n')));
    } else {
        EXPECT_EQ(got.Error, QString());
        EXPECT_EQ(got.Platform, QString::fromUtf8(c.platform));
        EXPECT_EQ(got.Display, QString::fromUtf8(c.display));
    }
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits, without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The display check's decisions: for each environment, whether Qt may start
// or which one line explains why not. Real servers and sockets answer: one
// Xvfb with a screen of each depth, a listening Wayland socket, and a folder
// that holds a Wayland platform plugin.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QLibraryInfo>

#include "app/display/DisplayCheck.h"

namespace fs = std::filesystem;

namespace {

// "@8" in a row stands for the test server's screen of that depth.
constexpr int kDepths[] = {8, 15, 16, 24, 30};

// A nullptr in a variable's column means unset, which differs from "" (set but empty); both occur
// for DISPLAY. Markers such as "@8" and "@up" are swapped for real names just before use, in the
// variables and in the refusal alike.
struct TRow {
    const char* name;
    const char* platform;          // QT_QPA_PLATFORM; nullptr leaves it unset, as for the others
    const char* display;           // DISPLAY
    const char* wayland = nullptr; // WAYLAND_DISPLAY; "@up" names the listening socket
    const char* session = nullptr; // XDG_SESSION_TYPE
    bool waylandPlugin = true;     // whether a Wayland plugin is where Qt looks
    const char* refusal = nullptr; // the reasons the message gives; nullptr: Qt may start
};

void PrintTo(const TRow& row, std::ostream* os) { *os << row.name; }

constexpr const char* kNoDisplay = "there is no display to show the window on (DISPLAY is not set)";

// clang-format off
const TRow kRows[] = {
    {"NoDisplayVariable", nullptr, nullptr, nullptr, nullptr, true, kNoDisplay},
    {"EmptyDisplay", nullptr, "", nullptr, nullptr, true, kNoDisplay},
    {"NoServerAtTheDisplay", nullptr, ":987", nullptr, nullptr, true, "cannot open the display ':987'"},
    {"ColourMap8Bit", nullptr, "@8", nullptr, nullptr, true,
     "the display '@8' has 8-bit colour from a colour map; the window needs true colour of 15 bits or more"},
    {"HighColour15Bit", nullptr, "@15"},
    {"HighColour16Bit", nullptr, "@16"},
    {"TrueColour24Bit", nullptr, "@24"},
    {"DeepColour30Bit", nullptr, "@30"},
    {"XcbInCapitalsWithAnOption", "XCB:nograb", "@24"},
    {"XcbWithoutDisplay", "xcb", nullptr, nullptr, nullptr, true, kNoDisplay},
    {"Offscreen", "offscreen", nullptr},
    {"UnknownPlatform", "nosuch", "@24", nullptr, nullptr, true,
     "the platform 'nosuch' is not one it can show its window on (xcb or wayland)"},
    {"InstalledButNoWindowToShow", "linuxfb", "@24", nullptr, nullptr, true,
     "the platform 'linuxfb' is not one it can show its window on (xcb or wayland)"},
    {"WaylandWithoutItsPlugin", "wayland", nullptr, "@up", nullptr, false,
     "the platform plugin 'wayland' is not installed"},
    {"WaylandWithoutACompositor", "wayland", nullptr, "stale", nullptr, true,
     "no Wayland compositor answers at 'stale'"},
    {"WaylandWithACompositor", "wayland", nullptr, "@up"},
    {"ListFallsBackToX", "wayland;xcb", "@24", "stale"},
    {"ListWhereNothingStarts", "wayland;xcb", "@8", "stale", nullptr, true,
     "no Wayland compositor answers at 'stale'; the display '@8' has 8-bit colour from a colour map;"
     " the window needs true colour of 15 bits or more"},
    {"StaleWaylandBesideX", nullptr, "@24", "stale"},
    {"WaylandSessionWithNeither", nullptr, nullptr, nullptr, "wayland", true,
     "no Wayland compositor answers at 'wayland-0'; there is no display to show the window on (DISPLAY is not set)"},
    {"OnlySeparators", ";;", "@24", nullptr, nullptr, true, "no platform to show the window on was given"},
};
// clang-format on

std::string Replaced(std::string text, const std::map<std::string, std::string>& names)
{
    // Each search starts again from the front until the key is gone, so a replacement must never
    // contain its own key or the loop would not end. No key may be the beginning of another
    // either: an "@1" would spoil "@15".
    for (const auto& [from, to] : names)
        for (std::size_t at; (at = text.find(from)) != std::string::npos;)
            text.replace(at, from.size(), to);
    return text;
}

// The folder, socket and X server are started once and shared by the suite, since starting a
// server for each row would be slow. The environment belongs to the whole process, so it is saved
// before each row and put back after it.
class DisplayCheck : public ::testing::TestWithParam<TRow> {
public:
    static void SetUpTestSuite()
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        Folder = fs::temp_directory_path() / ("display-check." + std::to_string(getpid()));
        fs::create_directories(Folder / "plugins");
        // The file is empty: it offers a plugin's name to find, but nothing that could be loaded.
        std::ofstream(Folder / "plugins/libqwayland-generic.so") << "";
        Compositor = ListenOn(Folder / "wayland-up");
        XServer = StartXvfb();
    }

    static void TearDownTestSuite()
    {
        // The check matters because kill with a pid of -1 signals every process the user may
        // signal. Waiting afterwards reaps the server, so it does not linger as a zombie.
        if (XPid > 0) {
            kill(XPid, SIGTERM);
            waitpid(XPid, nullptr, 0);
        }
        if (Compositor >= 0)
            close(Compositor);
        // This also removes the socket's file, which closing the descriptor leaves on disk.
        fs::remove_all(Folder);
    }

    void SetUp() override
    {
        // Without the server every row is skipped, including those that need no display. TearDown
        // still runs after a skip, but Saved is empty by then, so it changes nothing.
        if (XServer.empty())
            GTEST_SKIP() << "Xvfb cannot start here";
        Saved = Variables();
    }

    void TearDown() override
    {
        // A variable that was absent is removed again rather than set to "", because the two can
        // mean different things to the code under test.
        for (const auto& [name, value] : Saved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }

protected:
    static inline fs::path Folder;
    static inline int Compositor = -1;
    static inline pid_t XPid = -1;
    static inline std::string XServer; // ":N", empty when Xvfb did not start

    // "@8" -> ":N.0" and so on, and the socket's name.
    static std::map<std::string, std::string> Names()
    {
        std::map<std::string, std::string> names{{"@up", "wayland-up"}};
        int screen = 0;
        // Screens are numbered in the order of kDepths, just as StartXvfb passes them to the
        // server; both loops must keep that order. If the server is :99, "@8" becomes ":99.0" and
        // "@24" becomes ":99.3".
        for (int depth : kDepths)
            names[std::string("@").append(std::to_string(depth))] = XServer + "." + std::to_string(screen++);
        return names;
    }

    void Set(const char* name, const char* value)
    {
        if (value)
            setenv(name, Replaced(value, Names()).c_str(), 1);
        else
            unsetenv(name);
    }

private:
    std::map<std::string, std::optional<std::string>> Saved;

    // Lists each variable the test body changes. One that is set there but missing here would leak
    // into the rows that follow.
    static std::map<std::string, std::optional<std::string>> Variables()
    {
        std::map<std::string, std::optional<std::string>> values;
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "XDG_RUNTIME_DIR",
                                 "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_PLUGIN_PATH"}) {
            const char* value = std::getenv(name);
            // The text is copied, since a later setenv may invalidate the pointer getenv returned.
            values[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        return values;
    }

    // Returns the listening descriptor, or -1 on failure. Nothing ever accepts: a client's connect
    // succeeds once it is queued in the backlog, which is enough to look like a compositor that
    // answers.
    static int ListenOn(const fs::path& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The struct starts zeroed and one byte is held back, so the path always ends in a null.
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0
            && (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 4) != 0)) {
            close(fd);
            return -1;
        }
        return fd;
    }

    // One server with a screen of each depth; its display name, or empty.
    static std::string StartXvfb()
    {
        // The server reports its display number through this pipe. Both ends close on exec, so the
        // child keeps only the copy made on descriptor 3, the one named after -displayfd.
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0)
            return {};
        // -noreset: between rows the server has no client, and a reset would
        // keep the next one waiting.
        std::vector<std::string> args{"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset"};
        int screen = 0;
        for (int depth : kDepths)
            args.insert(args.end(), {"-screen", std::to_string(screen++), "64x64x" + std::to_string(depth)});
        // These pointers lead into the strings of args, so args must not change between here and
        // the spawn.
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const bool spawned = posix_spawnp(&XPid, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        // The parent's write end has to close before the reading starts. Otherwise a server that
        // dies early would never produce an end of file, and the loop would sit out its whole
        // timeout.
        close(ready[1]);
        std::string number;
        pollfd wait{ready[0], POLLIN, 0};
        char c = 0;
        // Waits up to 20 seconds for each byte, and stops at the newline, at a timeout or when the
        // pipe closes.
        while (spawned && poll(&wait, 1, 20'000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        // A failed spawn leaves the pid unspecified, and TearDownTestSuite signals any positive
        // one.
        if (!spawned)
            XPid = -1;
        // Digits count only once the newline has come, since a lone "9" could be the start of
        // "99". A server that started but never answered keeps its XPid, so it is still stopped at
        // the end.
        return number.empty() || c != '\n' ? std::string() : ":" + number;
    }
};

TEST_P(DisplayCheck, SaysWhetherQtCanStartAndWhyNot)
{
    const TRow& row = GetParam();
    const fs::path qtPlugins = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString();
    // Clearing the plugin path cannot hide a plugin in Qt's own folder, so the row that expects
    // none has no meaning on such a machine.
    if (!row.waylandPlugin && fs::exists(qtPlugins / "platforms/libqwayland-generic.so"))
        GTEST_SKIP() << "Qt's Wayland plugin is installed on this machine";
    Set("QT_QPA_PLATFORM", row.platform);
    Set("DISPLAY", row.display);
    Set("WAYLAND_DISPLAY", row.wayland);
    Set("XDG_SESSION_TYPE", row.session);
    // Wayland socket names are looked up in this folder. It holds "wayland-up" but neither "stale"
    // nor "wayland-0", so a compositor running in the developer's session cannot answer by
    // accident.
    setenv("XDG_RUNTIME_DIR", Folder.c_str(), 1);
    // The temporary path lives until the call returns, and Set copies its text before that.
    Set("QT_QPA_PLATFORM_PLUGIN_PATH", row.waylandPlugin ? (Folder / "plugins").c_str() : nullptr);
    unsetenv("QT_PLUGIN_PATH");

    const std::string message = MissingDisplayMessage();
    if (!row.refusal) {
        EXPECT_EQ(message, "");
        return;
    }
    // The suggested command ends with the running program's resolved path, so the expected text
    // takes it from /proc rather than from however the test was started.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(message, "Zandor: " + Replaced(row.refusal, Names())
                           + ". Run it from a desktop session, or under a virtual X server:"
                             " xvfb-run -a -s \"-screen 0 1920x1080x24\" "
                           + self);
}

INSTANTIATE_TEST_SUITE_P(Rows, DisplayCheck, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

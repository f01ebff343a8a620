#include "app/display/DisplayCheck.h"

// Qt before Xlib, whose macros (Bool, Status) break Qt's headers.
#include <QLibraryInfo>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {
// Names the program by where it runs from, so the hint is right for an
// installed copy and for one in a build folder alike.
std::string HowToRun()
{
    std::error_code error;
    std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error || self.empty())
        self = "Zandor";
    return " Run it from a desktop session, or under a virtual X server:"
           " xvfb-run -a -s \"-screen 0 1920x1080x24\" "
           + self;
}

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::vector<std::string> Split(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = s.find(sep, from)) != std::string::npos; from = at + 1)
        parts.push_back(s.substr(from, at - from));
    parts.push_back(s.substr(from));
    return parts;
}

// The platform plugins Qt will try, in its order: the display variables
// choose xcb and wayland, and QT_QPA_PLATFORM replaces them. Qt gives up
// with an abort when none of them starts.
std::vector<std::string> PlatformsToTry()
{
    const std::string names = Env("QT_QPA_PLATFORM");
    if (names.empty()) {
        // Set counts, even when empty, as Qt counts it.
        if (std::getenv("WAYLAND_DISPLAY") || Env("XDG_SESSION_TYPE") == "wayland")
            return {"wayland", "xcb"};
        return {"xcb"};
    }
    std::vector<std::string> order;
    for (const std::string& entry : Split(names, ';'))
        if (!entry.empty())
            order.push_back(entry);
    return order;
}

// Where Qt looks for platform plugins.
std::vector<std::filesystem::path> PluginFolders()
{
    std::vector<std::filesystem::path> folders;
    if (const std::string path = Env("QT_QPA_PLATFORM_PLUGIN_PATH"); !path.empty())
        folders.emplace_back(path);
    for (const std::string& dir : Split(Env("QT_PLUGIN_PATH"), ':'))
        if (!dir.empty())
            folders.push_back(std::filesystem::path(dir) / "platforms");
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        folders.push_back(exe.parent_path() / "platforms");
    folders.push_back(std::filesystem::path(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString()) / "platforms");
    return folders;
}

bool HavePlugin(const std::string& name)
{
    const std::string file = "libq" + (name == "wayland" ? std::string("wayland-generic") : name) + ".so";
    std::error_code ec;
    for (const auto& folder : PluginFolders())
        if (std::filesystem::is_regular_file(folder / file, ec))
            return true;
    return false;
}

// The Wayland socket Qt would connect to, as WAYLAND_DISPLAY names it.
std::string WaylandSocket()
{
    const std::string name = Env("WAYLAND_DISPLAY");
    return name.empty() ? "wayland-0" : name;
}

// True when a compositor listens on the Wayland socket.
bool WaylandAnswers()
{
    std::string socketPath = WaylandSocket();
    if (socketPath[0] != '/') {
        const std::string runtime = Env("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return false;
        socketPath = runtime + "/" + socketPath;
    }
    sockaddr_un address{};
    if (socketPath.size() >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answers = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return answers;
}

// Empty when the X display opens and Qt can paint on its screen; else why not.
std::string XDisplayProblem(const std::string& displayName, TDisplayHold* hold)
{
    if (displayName.empty())
        return "there is no display to show the window on (DISPLAY is not set)";
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display)
        return "cannot open the display '" + displayName + "'";
    // Qt's window surfaces need true colour: on a colour map, or below 15
    // bits, it leaves the window unpainted and warns at every paint. 15 bits
    // is high colour as well as 16 (a 16-bit pixel, five bits a primary),
    // and Qt paints it.
    const int depth = DefaultDepth(display, DefaultScreen(display));
    const int visualClass = DefaultVisual(display, DefaultScreen(display))->c_class;
    const bool trueColour = visualClass == TrueColor || visualClass == DirectColor;
    if (depth < 15 || !trueColour) {
        XCloseDisplay(display);
        return "the display '" + displayName + "' has " + std::to_string(depth) + "-bit colour"
               + (trueColour ? "" : " from a colour map") + "; the window needs true colour of 15 bits or more";
    }
    if (hold)
        hold->Keep(display);
    else
        XCloseDisplay(display);
    return {};
}

// Empty when Qt can start this platform; else why not.
std::string PlatformProblem(const std::string& entry, TDisplayHold* hold)
{
    const std::string name = Lower(entry.substr(0, entry.find(':')));
    if (name == "xcb")
        return XDisplayProblem(Env("DISPLAY"), hold);
    const bool wayland = name == "wayland" || name == "wayland-egl";
    if (!wayland && name != "offscreen" && name != "minimal" && name != "vnc")
        return "the platform '" + entry + "' is not one it can show its window on (xcb or wayland)";
    if (!HavePlugin(name))
        return "the platform plugin '" + name + "' is not installed";
    if (wayland && !WaylandAnswers())
        return "no Wayland compositor answers at '" + WaylandSocket() + "'";
    return {};
}
} // namespace

void TDisplayHold::Keep(void* display)
{
    Release();
    FDisplay = display;
}

void TDisplayHold::Release()
{
    if (FDisplay)
        XCloseDisplay(static_cast<Display*>(FDisplay));
    FDisplay = nullptr;
}

std::string MissingDisplayMessage(TDisplayHold* hold)
{
    std::string reasons;
    for (const std::string& entry : PlatformsToTry()) {
        const std::string problem = PlatformProblem(entry, hold);
        if (problem.empty())
            return {};
        reasons += (reasons.empty() ? "" : "; ") + problem;
    }
    if (reasons.empty())
        reasons = "no platform to show the window on was given";
    return "Zandor: " + reasons + "." + HowToRun();
}

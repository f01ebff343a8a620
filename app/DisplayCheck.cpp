/*
 * Checks the environment and then tries a real X connection, closing it at once, to tell whether a
 * window can open; the answer is an empty string or a message with a hint.
 */
#include "app/DisplayCheck.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <string_view>

namespace {
const char* const HowToRun =
    " Run it from a desktop session, or under a virtual X server:"
    " xvfb-run -a -s \"-screen 0 1920x1080x24\" build/app/Zandor";

bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}
} // namespace

std::string MissingDisplayMessage()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // Only the first three characters count, so xcb:name and xcb;wayland go on to the X test,
    // while wayland;xcb returns here.
    if (platform && *platform && std::string_view(platform).substr(0, 3) != "xcb")
        return {};  // another platform plugin was asked for: Qt reports its own errors
    if (!platform && Set("WAYLAND_DISPLAY"))
        return {};
    if (!Set("DISPLAY"))
        return std::string("Zandor: there is no display to show the window on (DISPLAY is not set).") + HowToRun;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return std::string("Zandor: cannot open the display '") + std::getenv("DISPLAY") + "'." + HowToRun;
    XCloseDisplay(display);
    return {};
}

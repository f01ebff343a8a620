#pragma once
#include <string>

// The X connection the display check opened, left open until Qt holds its
// own: an X server whose last client leaves resets itself, and a client that
// connects meanwhile waits for the reset (80 ms and more under xvfb-run,
// where the program is often the only client). Closed at Release or at the
// end of its life.
class TDisplayHold {
public:
    TDisplayHold() = default;
    ~TDisplayHold() { Release(); }
    TDisplayHold(const TDisplayHold&) = delete;
    TDisplayHold& operator=(const TDisplayHold&) = delete;
    void Keep(void* display); // an Xlib Display*, out of this header for Xlib's macros
    void Release();

private:
    void* FDisplay = nullptr;
};

// Empty when Qt can open a window here; otherwise a one-line message saying
// why and how to run the program instead. Without this, Qt aborts with a core
// dump. Reads the environment only: the command line's -platform and -display
// reach it as QT_QPA_PLATFORM and DISPLAY. When given a hold, an X display
// that passes the check stays open in it.
std::string MissingDisplayMessage(TDisplayHold* hold = nullptr);

// Times a program's start to its first frame: runs the command and prints
// the milliseconds from the start to the mapping of its first top-level
// window and to the first drawing into that window (X Damage), the CPU
// milliseconds the program had used by then (all its threads; steadier than
// the wall clock on a busy machine), then the window id and the process id:
//   map MS frame MS cpu MS window WID pid PID
// The program is left running. Exits 1 when nothing is drawn within 30 s.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <poll.h>
#include <unistd.h>

namespace {
// A window may be gone before its damage is asked for.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

double Ms(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}
// CPU milliseconds of every thread of a process, from the scheduler.
double CpuMs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double ns = 0;
    if (DIR* dir = opendir(tasks.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            if (FILE* f = std::fopen((tasks + "/" + entry->d_name + "/schedstat").c_str(), "r")) {
                unsigned long long run = 0;
                if (std::fscanf(f, "%llu", &run) == 1)
                    ns += double(run);
                std::fclose(f);
            }
        }
        closedir(dir);
    }
    return ns / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: xfirstframe COMMAND [ARG...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "xfirstframe: no display with the DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(2, 1); // keep a reader of our output from waiting for the program
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    // Damage is watched from creation on: the first drawing may follow the
    // mapping within microseconds.
    Window shown = 0;
    double map = -1;
    while (Ms(start) < 30000) {
        if (!XPending(display)) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 100);
            continue;
        }
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == CreateNotify && e.xcreatewindow.parent == root && !e.xcreatewindow.override_redirect) {
            XDamageCreate(display, e.xcreatewindow.window, XDamageReportNonEmpty);
        } else if (e.type == MapNotify && e.xmap.event == root && !shown && !e.xmap.override_redirect) {
            shown = e.xmap.window;
            map = Ms(start);
        } else if (e.type == damageEvent + XDamageNotify && shown
                   && reinterpret_cast<XDamageNotifyEvent&>(e).drawable == shown) {
            const double frame = Ms(start);
            std::printf("map %.1f frame %.1f cpu %.1f window %lu pid %d\n", map, frame, CpuMs(pid), shown, int(pid));
            return 0;
        }
    }
    std::printf("map %.1f frame - cpu - window %lu pid %d\n", map, shown, int(pid));
    return 1;
}

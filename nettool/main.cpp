#include <csignal>

#include "nettool/NetTool.h"

int main(int argc, char** argv)
{
    StopNetToolOnSignals();
    const int status = RunNetTool(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
    if (status == 130) {
        // Die of the signal, as the shell expects of an interrupted program.
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
    }
    return status;
}

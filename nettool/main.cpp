#include <csignal>

#include "nettool/NetTool.h"
#include "nettool/PictureHelper.h"

int main(int argc, char** argv)
{
    StopNetToolOnSignals();
    if (const std::vector<std::string> args(argv + 1, argv + argc); NetToolDraws(args))
        return ExecNetPictureTool(args, stderr);
    // Under mpirun or srun: one of MPI's processes; else alone.
    std::unique_ptr<TCluster> cluster = StartMpi(argc, argv);
    const bool underMpi = cluster != nullptr;
    const int status = RunNetTool(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr, {}, cluster.get());
    cluster.reset();
    StopMpi();
    if (status == 130 && !underMpi) {
        // The rows handed to standard output so far are whole: all of them
        // out before dying, or the last would be torn.
        std::fflush(stdout);
        // Die of the signal, as the shell expects of an interrupted program.
        // (mpirun answers a process killed by a signal with status 1: its
        // processes exit 130 instead, which it passes on.)
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
    }
    return status;
}

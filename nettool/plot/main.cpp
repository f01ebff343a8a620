#include <csignal>

#include "nettool/NetTool.h"
#include "nettool/plot/RasterPlot.h"
#include "nettool/plot/WeightsPlot.h"

// zandor-net with pictures: the same command line, linked with Qt; under
// mpirun or srun, one of MPI's processes, as zandor-net would have been.
int main(int argc, char** argv)
{
    StopNetToolOnSignals();
    const TRasterDrawer drawer{std::uint32_t(RasterLayout::RasterArea.width()),
                               std::uint32_t(RasterLayout::RasterArea.height()), DrawRaster, DrawWeights};
    std::unique_ptr<TCluster> cluster = StartMpi(argc, argv);
    const int status = RunNetTool(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr, drawer,
                                  cluster.get());
    cluster.reset();
    StopMpi();
    if (status == 130) {
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
    }
    return status;
}

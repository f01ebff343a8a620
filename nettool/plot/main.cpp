#include <csignal>

#include "nettool/NetTool.h"
#include "nettool/plot/RasterPlot.h"
#include "nettool/plot/WeightsPlot.h"

// zandor-net with pictures: the same command line, linked with Qt.
int main(int argc, char** argv)
{
    StopNetToolOnSignals();
    const TRasterDrawer drawer{std::uint32_t(RasterLayout::RasterArea.width()),
                               std::uint32_t(RasterLayout::RasterArea.height()), DrawRaster, DrawWeights};
    const int status = RunNetTool(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr, drawer);
    if (status == 130) {
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
    }
    return status;
}

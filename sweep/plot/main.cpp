#include <iostream>

#include "sweep/SweepTool.h"
#include "sweep/plot/FigureCharts.h"
#include "sweep/plot/SweepPlot.h"

using zandor::CommandArgs;
using zandor::RunSweepTool;

// zandor-sweep with pictures: the same command line, linked with Qt.
int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args = CommandArgs(argc, argv);
    return RunSweepTool(args, std::cout, std::cerr, WriteSweepPlot, DrawFigure);
}

#include <iostream>

#include "sweep/SweepPlot.h"
#include "sweep/SweepTool.h"

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    return RunSweepTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, WriteSweepPlot);
}

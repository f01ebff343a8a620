#include <iostream>

#include "sweep/PictureTool.h"
#include "sweep/SweepTool.h"

using zandor::CommandArgs;
using zandor::ExecPictureTool;
using zandor::ParseSweepOptions;
using zandor::RunSweepTool;
using zandor::TSweepOptions;

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args = CommandArgs(argc, argv);
    // A picture is drawn by the helper linked with Qt, which reads the same
    // command line with the same code.
    TSweepOptions request;
    if (ParseSweepOptions(args, request).empty() && request.Draws()) {
        std::vector<std::string> all{"zandor-sweep"};
        all.insert(all.end(), args.begin(), args.end());
        return ExecPictureTool(all, std::cerr);
    }
    return RunSweepTool(args, std::cout, std::cerr);
}

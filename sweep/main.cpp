#include <iostream>

#include "sweep/PictureTool.h"
#include "sweep/SweepTool.h"

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args = CommandArgs(argc, argv);
    TSweepOptions options;
    if (ParseSweepOptions(args, options).empty() && options.WantsPicture()) {
        std::vector<std::string> all{"zandor-sweep"};
        all.insert(all.end(), args.begin(), args.end());
        return ExecPictureTool(all, std::cerr);
    }
    return RunSweepTool(args, std::cout, std::cerr);
}

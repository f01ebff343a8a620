#include "nettool/PictureHelper.h"

#include <cstring>

#include "base/Sibling.h"

int ExecNetPictureTool(const std::vector<std::string>& args, std::FILE* err)
{
    std::vector<std::string> argv{"zandor-net-plot"};
    argv.insert(argv.end(), args.begin(), args.end());
    const int reason = ExecSibling(ZANDOR_LIBEXECDIR, argv[0], argv);
    std::fprintf(err, "zandor-net: cannot start zandor-net-plot to draw: %s\n", std::strerror(reason));
    return 1;
}

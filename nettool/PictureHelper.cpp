/*
 * One string, argv[0], names the program to look up, the new process's own name and the culprit in
 * the message.
 */
#include "nettool/PictureHelper.h"

#include "base/Sibling.h"

int ExecNetPictureTool(const std::vector<std::string>& args, std::FILE* err)
{
    std::vector<std::string> argv{"zandor-net-plot"};
    argv.insert(argv.end(), args.begin(), args.end());
    const int reason = ExecSibling(ZANDOR_LIBEXECDIR, argv[0], argv);
    std::fprintf(err, "zandor-net: %s\n", SiblingFailure(argv[0], reason).c_str());
    return 1;
}

#include "sweep/PictureTool.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ostream>

namespace zandor {

namespace {

constexpr const char* PictureTool = "zandor-sweep-plot";

std::string Folder(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string Self()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

} // namespace

std::vector<std::string> PictureToolCandidates(const std::string& self)
{
    const std::string dir = Folder(self);
    return {dir + "/" + PictureTool, dir + "/../" ZANDOR_LIBEXECDIR "/zandor/" + PictureTool};
}

int ExecPictureTool(const std::vector<std::string>& args, std::ostream& err)
{
    // The path comes from our own executable, never from the command line
    // or the environment, so no search path can put another program here.
    const std::string self = Self();
    std::vector<char*> argv;
    std::vector<std::string> copies = args;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int reason = ENOENT;
    if (!self.empty())
        for (const std::string& tool : PictureToolCandidates(self)) {
            execv(tool.c_str(), argv.data());
            if (errno != ENOENT)
                reason = errno;
        }
    err << "zandor-sweep: cannot start " << PictureTool << " to draw: " << std::strerror(reason) << '\n';
    return 1;
}

} // namespace zandor

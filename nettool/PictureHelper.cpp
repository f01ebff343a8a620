#include "nettool/PictureHelper.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

constexpr const char* PictureTool = "zandor-net-plot";

std::string Folder(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string Self()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, std::size_t(n)) : std::string();
}

} // namespace

std::vector<std::string> NetPictureToolCandidates(const std::string& self)
{
    const std::string dir = Folder(self);
    return {dir + "/" + PictureTool, dir + "/../" ZANDOR_LIBEXECDIR "/zandor/" + PictureTool};
}

int ExecNetPictureTool(const std::vector<std::string>& args, std::FILE* err)
{
    // The path comes from our own executable, never from the command line
    // or the environment, so no search path can put another program here.
    const std::string self = Self();
    std::vector<std::string> copies{PictureTool};
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int reason = ENOENT;
    std::fflush(nullptr);
    if (!self.empty())
        for (const std::string& tool : NetPictureToolCandidates(self)) {
            execv(tool.c_str(), argv.data());
            if (errno != ENOENT)
                reason = errno;
        }
    std::fprintf(err, "zandor-net: cannot start %s to draw: %s\n", PictureTool, std::strerror(reason));
    return 1;
}

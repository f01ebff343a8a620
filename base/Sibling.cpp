/*
 * Finds a helper program from this executable's own path and replaces the process with it.
 * ExecSibling tries the SiblingPaths candidates in order and comes back only with an errno, which
 * SiblingFailure turns into words.
 */
#include "base/Sibling.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

std::vector<std::string> SiblingPaths(const std::string& self, const std::string& libexecdir, const std::string& name)
{
    const auto slash = self.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : self.substr(0, slash);
    return {dir + "/" + name, dir + "/../" + libexecdir + "/zandor/" + name};
}

int ExecSibling(const std::string& libexecdir, const std::string& name, std::vector<std::string> argv)
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ENOENT;
    std::vector<char*> pointers;
    for (std::string& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    // Any error but ENOENT is kept, so a helper that is there but cannot run, say EACCES on the
    // first path, is reported even when the second is missing.
    int reason = ENOENT;
    // A successful exec discards whatever stdio still holds in its buffers.
    std::fflush(nullptr);
    for (const std::string& tool : SiblingPaths(std::string(path, std::size_t(n)), libexecdir, name)) {
        execv(tool.c_str(), pointers.data());
        if (errno != ENOENT)
            reason = errno;
    }
    return reason;
}

std::string SiblingFailure(const std::string& name, int reason)
{
    if (reason == ENOENT)
        return "pictures are drawn by " + name
               + ", which comes with the window in the zandor package (not installed here)";
    return "cannot start " + name + " to draw: " + std::strerror(reason);
}

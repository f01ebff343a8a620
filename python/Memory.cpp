/*
 * Weighs what a call would take against the machine's memory or what this process may still have,
 * and raises Python's MemoryError for a refusal.
 */
#include "python/Memory.h"

#include <pybind11/pybind11.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "net/Network.h"

namespace zandor::module {

void GuardMemory(double bytes, const std::string& message)
{
    // Compared as doubles, so that a huge request cannot wrap round to a small one.
    if (bytes > double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGESIZE)))
        ThrowMemory(message);
}

void ThrowMemory(const std::string& message)
{
    // Needs the GIL; error_already_set picks up the exception set here.
    PyErr_SetString(PyExc_MemoryError, message.c_str());
    throw pybind11::error_already_set();
}

std::uint64_t FreeBytes(unsigned sharing)
{
    // A sharing of 0 counts as 1, which avoids a division by zero.
    std::uint64_t free = net::AvailableBytes() / std::max(sharing, 1u);
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        // The first field of statm: the address space taken, in pages.
        std::uint64_t pages = 0;
        // If the read fails, pages is 0 and the whole limit counts as free.
        std::ifstream("/proc/self/statm") >> pages;
        const std::uint64_t taken = pages * std::uint64_t(sysconf(_SC_PAGESIZE));
        // At or over the limit the rest is 0, since the unsigned difference would wrap.
        free = std::min(free, limit.rlim_cur > taken ? std::uint64_t(limit.rlim_cur) - taken : 0);
    }
    return free;
}

} // namespace zandor::module

#include "python/Memory.h"

#include <pybind11/pybind11.h>
#include <unistd.h>

namespace zandor::module {

void GuardMemory(double bytes, const std::string& message)
{
    if (bytes > double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGESIZE))) {
        PyErr_SetString(PyExc_MemoryError, message.c_str());
        throw pybind11::error_already_set();
    }
}

} // namespace zandor::module

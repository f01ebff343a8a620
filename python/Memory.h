#pragma once
// A call refuses up front what would not fit in memory: the kernel would
// end the interpreter while the arrays fill.
#include <cstdint>
#include <string>

namespace zandor::module {

// Raises MemoryError with message when bytes exceed the machine's memory.
void GuardMemory(double bytes, const std::string& message);

[[noreturn]] void ThrowMemory(const std::string& message);

// What this process may still take: its share of the memory the machine
// has available (sharing: the processes that share it), within what is left
// of its address-space limit (ulimit -v). Reads /proc; no Python.
std::uint64_t FreeBytes(unsigned sharing = 1);

} // namespace zandor::module

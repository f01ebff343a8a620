#pragma once
// A call refuses up front what would not fit in memory: the kernel would
// end the interpreter while the arrays fill.
#include <string>

namespace zandor::module {

// Raises MemoryError with message when bytes exceed the machine's memory.
void GuardMemory(double bytes, const std::string& message);

} // namespace zandor::module

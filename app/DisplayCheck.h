#pragma once
#include <string>

// Empty when Qt can open a window here; otherwise a message saying why and
// how to run the program instead. Without this, Qt aborts with a core dump.
std::string MissingDisplayMessage();

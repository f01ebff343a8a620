#pragma once
#include <string>

// Empty when Qt can open a window here; otherwise a one-line message saying
// why and how to run the program instead. Without this, Qt aborts with a core
// dump. Reads the environment and Qt's own -platform and -display options.
std::string MissingDisplayMessage(int argc, char** argv);

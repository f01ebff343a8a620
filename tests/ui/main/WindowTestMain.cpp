#include "platform/Application.h"
#include "tests/common/QtTestMain.h"

// The window's tests run under the program's own application object, so that
// exceptions escaping handlers are caught as in the program.
int main(int argc, char** argv) { return RunQtTests<TApplication>(argc, argv); }

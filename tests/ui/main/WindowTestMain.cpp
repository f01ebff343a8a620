#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Application.h"

// The window's tests run under the program's own application object, so that
// exceptions escaping handlers are caught as in the program.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

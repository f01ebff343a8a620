#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

// Runs the tests under an application object of type App, offscreen unless
// QT_QPA_PLATFORM says otherwise. Test discovery only lists the tests and
// needs no display, so no application is made then.
template <typename App>
int RunQtTests(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    App app(argc, argv);
    return RUN_ALL_TESTS();
}

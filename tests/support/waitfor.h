#pragma once
// Waiting in a test for what it checks, never for a fixed time: the program's events are handled
// until the condition holds. The bound is long (a loaded machine may take seconds where a quiet
// one takes milliseconds); it only stops a test that would otherwise hang, and the failure names
// the step that never came.
//
//     ASSERT_TRUE(WaitFor([&] { return list->count() > 0; }, "the search results after Return"));

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

inline constexpr int kLongWaitMs = 20000;

// What a failed wait adds to its message, when a test sets it: the X11 tests tell there what the
// X server and the program saw (support/x11user.h). Empty otherwise.
inline std::function<std::string()>& WaitForScene()
{
    static std::function<std::string()> scene;
    return scene;
}

inline ::testing::AssertionResult WaitFor(const std::function<bool()>& condition, const char* step,
                                          int boundMs = kLongWaitMs)
{
    if (QTest::qWaitFor(condition, boundMs))
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "waited " << boundMs << " ms for " << step << ", which never came";
    if (WaitForScene())
        failure << "\n" << WaitForScene()();
    return failure;
}

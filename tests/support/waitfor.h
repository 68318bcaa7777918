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

inline constexpr int kLongWaitMs = 20000;

inline ::testing::AssertionResult WaitFor(const std::function<bool()>& condition, const char* step,
                                          int boundMs = kLongWaitMs)
{
    if (QTest::qWaitFor(condition, boundMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited " << boundMs << " ms for " << step << ", which never came";
}

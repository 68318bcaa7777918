#pragma once
// The gate of the tests that drive the program's windows on a real X display: skipped when Qt
// runs on another platform, failed instead when the test script asked for the X11 tests
// (NORVELLA_X11_TESTS=1), so that a display that did not come up never passes for a skip.

#include <QGuiApplication>
#include <QString>

#include <gtest/gtest.h>

#define NORVELLA_REQUIRE_QT_ON_X11()                                                                  \
    do {                                                                                             \
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {                               \
            if (qEnvironmentVariable("NORVELLA_X11_TESTS") == QLatin1String("1"))                    \
                FAIL() << "NORVELLA_X11_TESTS=1 but the Qt platform is "                             \
                       << qPrintable(QGuiApplication::platformName());                               \
            GTEST_SKIP() << "no X display; run through scripts/test";                                \
        }                                                                                            \
    } while (false)

/*
 * Checks how the program behaves when no desktop can be reached. The first test starts the real
 * program as a child with every display variable removed and checks that it ends normally with
 * status 1 after writing exactly one line to standard error, which holds the expected phrase. The
 * second test runs PlatformAvailability::DesktopReachable over a table of platform names and
 * display/Wayland flags.
 */
#include "platform/platformavailability.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

TEST(ProgramStart, WithoutADesktopTheProgramSaysSoInOneLineAndEndsWithStatusOne)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: the table below shows that offscreen, minimal or vnc would count
    // as reachable with no display at all.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // A name of the test's own keeps the program's single-instance channel apart from any other
    // running copy.
    env.insert(QStringLiteral("NORVELLA_INSTANCE_NAME"), QStringLiteral("no-desktop-test"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(NORVELLA_EXE));
    // The ten-second bound turns a program that hangs into a failure instead of a stuck test.
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    const QString said = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(said.count(QLatin1Char('\n')), 1) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("sessione grafica"))) << qPrintable(said);
}

TEST(ProgramStart, OnlyX11AndWaylandNeedADisplay)
{
    struct Case {
        const char* platform;
        bool display, wayland, reachable;
    };
    // Reading the table: "xcb" with neither flag is unreachable, "xcb" with only the Wayland flag
    // is reachable, and "" with only the display flag is reachable.
    const Case cases[] = {
        {"", false, false, false},         {"xcb", false, false, false},  {"wayland;xcb", false, false, false},
        {"wayland-egl", false, false, false}, {"", true, false, true},    {"xcb", false, true, true},
        {"offscreen", false, false, true}, {"minimal", false, false, true}, {"vnc:size=800x600", false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlatformAvailability::DesktopReachable(c.platform, c.display, c.wayland), c.reachable)
            << c.platform << ' ' << c.display << c.wayland;
    }
}

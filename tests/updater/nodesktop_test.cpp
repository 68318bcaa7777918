/*
 * Runs the update program with DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM removed, and expects a
 * normal exit with status 1 and exactly one standard-error line containing "sessione grafica".
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

TEST(UpdaterStart, WithoutADesktopItSaysSoInOneLineAndEndsWithStatusOne)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    QProcess updater;
    updater.setProcessEnvironment(env);
    updater.start(QStringLiteral(UPDATER_PATH));
    // Ten seconds bounds the wait, so a program that hangs without a desktop fails the test
    // instead of stalling it.
    ASSERT_TRUE(updater.waitForFinished(10000));
    EXPECT_EQ(updater.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(updater.exitCode(), 1);
    const QString said = QString::fromUtf8(updater.readAllStandardError());
    EXPECT_EQ(said.count(QLatin1Char('\n')), 1) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("sessione grafica"))) << qPrintable(said);
}

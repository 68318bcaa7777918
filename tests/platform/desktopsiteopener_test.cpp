#include "platform/desktopsiteopener.h"

#include "support/fakedesktopopener.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

TEST(DesktopSiteOpener, AFolderNotShownIsToldEvenWhenTheOpenerGivesUpLate)
{
    QTemporaryDir place;
    const QString folder = place.filePath(QStringLiteral("-Backup schede"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const struct {
        const char* what;
        QByteArray script;
        bool shown;
    } cases[] = {
        {"the opener shows it and ends", "exit 0\n", true},
        {"no file manager (xdg-open's 3)", "exit 3\n", false},
        {"no file manager, found out after a while", "/bin/sleep 1\nexit 3\n", false},
        {"the file manager failed (xdg-open's 4)", "exit 4\n", false},
        {"killed", "kill -9 $$\n", false},
        {"a file manager that stays in the foreground", "exec /bin/sleep 2\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDesktopOpener opener(c.script);
        DesktopSiteOpener sites;
        // Told through the event loop when the opener ends; a folder shown is not told about.
        int told = 0;
        QEventLoop loop;
        QTimer::singleShot(c.shown ? 1500 : 60000, &loop, &QEventLoop::quit);
        EXPECT_TRUE(sites.OpenFolder(folder, [&] {
            ++told;
            loop.quit();
        }));
        loop.exec();
        EXPECT_EQ(told, c.shown ? 0 : 1);
        EXPECT_EQ(opener.Argument(), QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded));
    }
    // Without a callback the call waits for the verdict a while (how long the opener takes on a
    // busy machine decides the other cases): a file manager still running counts as shown.
    {
        FakeDesktopOpener opener("exec /bin/sleep 5\n");
        DesktopSiteOpener sites;
        EXPECT_TRUE(sites.OpenFolder(folder));
    }
    // The file managers still running end, and their process objects go with them.
    QEventLoop settle;
    QTimer::singleShot(6000, &settle, &QEventLoop::quit);
    settle.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FakeDesktopOpener opener("exit 0\n");
    DesktopSiteOpener sites;
    EXPECT_FALSE(sites.OpenFolder(place.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(sites.OpenFolder(QString(), [] {}));
    EXPECT_EQ(opener.Argument(), QString());
}

} // namespace

#include "platform/desktopsiteopener.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A stand-in for the desktop's opener, first on the search path: it records its argument and
// ends as script says.
struct FakeOpener {
    QTemporaryDir dir;
    QByteArray oldPath = qgetenv("PATH");
    explicit FakeOpener(const QByteArray& script)
    {
        QFile file(dir.filePath(QStringLiteral("xdg-open")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nprintf '%s' \"$1\" > \"" + QFile::encodeName(dir.filePath(QStringLiteral("argument"))) + "\"\n" + script);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(dir.path()) + ':' + oldPath);
    }
    ~FakeOpener() { qputenv("PATH", oldPath); }
    QString Argument() const
    {
        QFile file(dir.filePath(QStringLiteral("argument")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST(DesktopSiteOpener, AFolderIsShownOnlyWhenTheOpenerFindsAFileManager)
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
        {"the file manager failed (xdg-open's 4)", "exit 4\n", false},
        {"a file manager that stays in the foreground", "exec /bin/sleep 5\n", true},
        {"killed", "kill -9 $$\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeOpener opener(c.script);
        DesktopSiteOpener sites;
        EXPECT_EQ(sites.OpenFolder(folder), c.shown);
        EXPECT_EQ(opener.Argument(), QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded));
    }
    FakeOpener opener("exit 0\n");
    DesktopSiteOpener sites;
    EXPECT_FALSE(sites.OpenFolder(place.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(sites.OpenFolder(QString()));
    EXPECT_EQ(opener.Argument(), QString());
}

} // namespace

#include "platform/desktopsiteopener.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A PATH that holds only a stand-in for the desktop's opener, for the length of a test.
class OpenerOnPath {
public:
    OpenerOnPath() : saved_(qgetenv("PATH")) { qputenv("PATH", bin_.path().toLocal8Bit()); }
    ~OpenerOnPath() { qputenv("PATH", saved_); }
    OpenerOnPath(const OpenerOnPath&) = delete;
    OpenerOnPath& operator=(const OpenerOnPath&) = delete;

    // An "xdg-open" that notes its arguments in a file, then runs `then` (shell commands).
    void Install(const QByteArray& then)
    {
        const QString path = bin_.filePath(QStringLiteral("xdg-open"));
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + QFile::encodeName(Noted()) + "\"\n" + then + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString Noted() const { return bin_.filePath(QStringLiteral("arguments")); }
    QByteArray Arguments() const
    {
        QFile f(Noted());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir bin_;
    QByteArray saved_;
};

} // namespace

TEST(FolderOpener, SaysWhetherTheDesktopsOpenerShowedTheFolder)
{
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("a $(touch x) b"));
    ASSERT_TRUE(QDir().mkpath(folder));
    OpenerOnPath path;
    DesktopSiteOpener opener;

    // No opener on the path at all.
    EXPECT_FALSE(opener.OpenFolder(folder));

    // The opener found no application for folders (xdg-open's "no method available").
    path.Install("exit 3");
    EXPECT_FALSE(opener.OpenFolder(folder));
    // The folder goes as one argument, as it is.
    EXPECT_EQ(path.Arguments(), QFile::encodeName(folder) + "\n");
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("x"))));

    path.Install("exit 0");
    EXPECT_TRUE(opener.OpenFolder(folder));

    // A file manager that stays in the opener's foreground is showing the folder.
    path.Install("/bin/sleep 1");
    opener.waitMs = 300;
    EXPECT_TRUE(opener.OpenFolder(folder));
    QThread::msleep(1500);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // What is no folder is not handed over.
    QFile::remove(path.Noted());
    EXPECT_FALSE(opener.OpenFolder(home.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(opener.OpenFolder(QString()));
    EXPECT_TRUE(path.Arguments().isEmpty());
}

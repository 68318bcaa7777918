#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A stand-in for the desktop's opener ("xdg-open"), first on the search path while it lives: it
// records the address it was started with and then runs script, in which $dir names a folder of
// its own (a script can wait there for a file the test makes: see Release).
class FakeDesktopOpener {
public:
    explicit FakeDesktopOpener(const QByteArray& script)
    {
        QFile file(dir_.filePath(QStringLiteral("xdg-open")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\ndir='" + QFile::encodeName(dir_.path()) + "'\nprintf '%s' \"$1\" > \"$dir/argument\"\n" + script);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + oldPath_);
    }
    ~FakeDesktopOpener() { qputenv("PATH", oldPath_); }
    FakeDesktopOpener(const FakeDesktopOpener&) = delete;
    FakeDesktopOpener& operator=(const FakeDesktopOpener&) = delete;

    // An opener that gives up as xdg-open does when nothing can show the folder (status 3), but
    // only once the test releases it (or after a minute): until then it is still looking.
    static QByteArray GivesUpWhenReleased()
    {
        return "i=0\nwhile [ ! -e \"$dir/release\" ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
               "rm -f \"$dir/release\"\nexit 3\n";
    }
    // Lets an opener of GivesUpWhenReleased end.
    void Release() const
    {
        QFile file(dir_.filePath(QStringLiteral("release")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // The address of the last start; empty before the first (and after Forget).
    QString Argument() const
    {
        QFile file(dir_.filePath(QStringLiteral("argument")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void Forget() const { QFile::remove(dir_.filePath(QStringLiteral("argument"))); }

private:
    QTemporaryDir dir_;
    QByteArray oldPath_ = qgetenv("PATH");
};

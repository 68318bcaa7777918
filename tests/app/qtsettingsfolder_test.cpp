#include "app/qtsettingsfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace {

QByteArray ReadAllOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt's file dialogs keep their history in Qt's own user settings ("QtProject"): once the
// program folder is given, they are written there and nowhere under the user's configuration.
TEST(QtSettingsFolder, QtsOwnSettingsGoToTheProgramFolder)
{
    QTemporaryDir home, program;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QtSettingsFolder::KeepIn(program.path());
    {
        QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
        qt.setValue(QStringLiteral("FileDialog/history"), QStringList{QStringLiteral("/home/me/Schede")});
        qt.sync();
        EXPECT_EQ(qt.status(), QSettings::NoError);
    }
    const QString conf = QDir(program.path()).filePath(QStringLiteral("QtProject.conf"));
    EXPECT_TRUE(QFileInfo::exists(conf));
    // The folder history is the user's own: readable by the user only.
    EXPECT_EQ(QFile::permissions(conf), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    qunsetenv("XDG_CONFIG_HOME");
}

// A file left readable by others (an older start) is narrowed at the next start, and keeps its
// settings and its narrow mode through Qt's saves.
TEST(QtSettingsFolder, AnOpenFileIsMadePrivateAndStaysSo)
{
    QTemporaryDir home, program;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    const QString conf = QDir(program.path()).filePath(QStringLiteral("QtProject.conf"));
    {
        QFile f(conf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[FileDialog]\nlastVisited=file:///home/me/Schede\n");
    }
    ASSERT_TRUE(QFile::setPermissions(conf, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    const QFile::Permissions privateMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    QtSettingsFolder::KeepIn(program.path());
    EXPECT_EQ(QFile::permissions(conf), privateMode);
    {
        QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
        EXPECT_EQ(qt.value(QStringLiteral("FileDialog/lastVisited")).toString(), QStringLiteral("file:///home/me/Schede"));
        qt.setValue(QStringLiteral("FileDialog/history"), QStringList{QStringLiteral("/home/me/Chiavi")});
        qt.sync();
        EXPECT_EQ(qt.status(), QSettings::NoError);
    }
    EXPECT_EQ(QFile::permissions(conf), privateMode);
    EXPECT_TRUE(ReadAllOf(conf).contains("Chiavi"));
    qunsetenv("XDG_CONFIG_HOME");
}

#include "app/qtsettingsfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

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
    EXPECT_TRUE(QFileInfo::exists(QDir(program.path()).filePath(QStringLiteral("QtProject.conf"))));
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    qunsetenv("XDG_CONFIG_HOME");
}

/*
 * Checks the desktop-integration helpers against a throwaway home: how ExecValue quotes a program
 * path for an Exec key, that registering a file type writes its MIME package, its icon and (for
 * cards only) a desktop entry, that removing one type leaves the other's files alone, that a
 * failed write leaves nothing registered, where each shortcut place lands, and how Roots reads the
 * XDG variables. Each test builds its own Home, so no root points at the real user folders.
 */
#include "platform/desktopintegration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

using namespace DesktopIntegration;

namespace {

// Gives an empty string when the file cannot be opened, so a missing file fails the contains
// checks that follow.
QString Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Creates the parent folders first; when the open fails, the assertion ends only this helper, not
// the calling test.
void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Puts every root inside one QTemporaryDir, deleted with the struct, and gives the program a path
// with a space in it so the quoting is exercised.
struct Home {
    QTemporaryDir dir;
    Roots roots;
    Program program;
    Home()
    {
        roots.dataHome = dir.path() + "/data";
        roots.configHome = dir.path() + "/config";
        roots.desktop = dir.path() + "/Scrivania";
        roots.documents = dir.path() + "/Documenti";
        program.executable = "/opt/Mio Norvella/Norvella";
        program.folder = "/opt/Mio Norvella";
        program.iconPng = QByteArray("\x89PNG icon", 9);
    }
    QString Data(const QString& rel) const { return roots.dataHome + "/" + rel; }
};

} // namespace

TEST(DesktopIntegration, ExecValueQuotesByTheDesktopEntryRules)
{
    // Each case holds the path, whether a file argument is wanted, and the expected Exec value,
    // where an empty value means the path is refused. Traced: a quote in the path comes out as two
    // backslashes and the quote, dollar and backquote likewise, one backslash as four, a percent
    // sign as %%, and withFile adds " %f"; a newline or an empty path gives an empty value.
    const struct {
        QString path;
        bool withFile;
        QString exec;
    } cases[] = {
        {"/opt/Norvella/Norvella", true, "\"/opt/Norvella/Norvella\" %f"},
        {"/opt/Mio Norvella/Norvella", true, "\"/opt/Mio Norvella/Norvella\" %f"},
        {"/a\"b/N", false, "\"/a\\\\\"b/N\""},
        {"/a$b`c/N", false, "\"/a\\\\$b\\\\`c/N\""},
        {"/a\\b/N", false, "\"/a\\\\\\\\b/N\""},
        {"/100%/N", true, "\"/100%%/N\" %f"},
        {"/a\nb/N", true, ""},
        {"", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExecValue(c.path, c.withFile), c.exec) << c.path.toStdString();
}

TEST(DesktopIntegration, RegistersBothTypesAndRemovesOneOnly)
{
    Home home;
    ASSERT_TRUE(RegisterType(home.roots, FileType::Card, home.program));
    ASSERT_TRUE(RegisterType(home.roots, FileType::Encrypted, home.program));
    EXPECT_TRUE(IsTypeRegistered(home.roots, FileType::Card));
    EXPECT_TRUE(IsTypeRegistered(home.roots, FileType::Encrypted));

    const QString cardXml = Read(home.Data("mime/packages/norvella-card.xml"));
    EXPECT_TRUE(cardXml.contains("type=\"application/x-norvella-card\""));
    EXPECT_TRUE(cardXml.contains("<glob pattern=\"*.tlq\"/>"));
    EXPECT_TRUE(Read(home.Data("mime/packages/norvella-encrypted.xml")).contains("<glob pattern=\"*.Criptato\"/>"));
    const QString entry = Read(home.Data("applications/norvella-card.desktop"));
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/Mio Norvella/Norvella\" %f\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("\nMimeType=application/x-norvella-card;\n"));
    EXPECT_TRUE(QFileInfo::exists(home.Data("icons/hicolor/32x32/mimetypes/application-x-norvella-card.png")));
    // Encrypted files get their type and icon; the program opens only cards.
    EXPECT_FALSE(QFileInfo::exists(home.Data("applications/norvella-encrypted.desktop")));

    // The database files exist only when the tool has run, so globs2 and the GIO query are checked
    // only where it is installed.
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        EXPECT_TRUE(Read(home.Data("mime/globs2")).contains("application/x-norvella-card:*.tlq"));
        // The type a file manager shows, as GIO reads it from the shared-mime database (not
        // xdg-mime, whose answer hangs on the desktop it guesses and on optional tools).
        QProcess query;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", home.roots.dataHome);
        environment.insert("GIO_USE_VFS", "local"); // no desktop services of the session
        query.setProcessEnvironment(environment);
        Write(home.dir.path() + "/x.tlq", "card");
        // The file is named only by its .tlq extension and holds plain text, so the type printed
        // comes from the glob registered above.
        query.start(NORVELLA_GIO_FILETYPE, {home.dir.path() + "/x.tlq"});
        ASSERT_TRUE(query.waitForFinished(10000));
        EXPECT_EQ(QString::fromUtf8(query.readAllStandardOutput()).trimmed(), "application/x-norvella-card")
            << query.readAllStandardError().toStdString();
    }

    // A foreign entry in the same applications folder must survive the card type's removal.
    Write(home.Data("applications/other.desktop"), "[Desktop Entry]\n");
    ASSERT_TRUE(RemoveType(home.roots, FileType::Card));
    EXPECT_FALSE(IsTypeRegistered(home.roots, FileType::Card));
    EXPECT_FALSE(QFileInfo::exists(home.Data("applications/norvella-card.desktop")));
    EXPECT_FALSE(QFileInfo::exists(home.Data("icons/hicolor/32x32/mimetypes/application-x-norvella-card.png")));
    EXPECT_TRUE(IsTypeRegistered(home.roots, FileType::Encrypted));
    EXPECT_TRUE(QFileInfo::exists(home.Data("applications/other.desktop")));
}

TEST(DesktopIntegration, RefusedWriteReportsFailureAndLeavesTypeUnregistered)
{
    Home home;
    // The applications folder cannot be made (a file holds its name), whatever the user's rights.
    Write(home.Data("applications"), "not a folder");
    QString error;
    EXPECT_FALSE(RegisterType(home.roots, FileType::Card, home.program, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(IsTypeRegistered(home.roots, FileType::Card));

    // A path with a newline has no Exec value, so registration stops before even the MIME package
    // is written.
    home.program.executable = "/opt/a\nb";
    EXPECT_FALSE(RegisterType(home.roots, FileType::Card, home.program));
    EXPECT_FALSE(QFileInfo::exists(home.Data("mime/packages/norvella-card.xml")));
}

TEST(DesktopIntegration, ShortcutsGoToTheirPlaces)
{
    Home home;
    // The programs menu and the start menu share one file in the data home's applications folder.
    const struct {
        ShortcutPlace place;
        QString path;
    } cases[] = {
        {ShortcutPlace::Desktop, "/Scrivania/norvella.desktop"},
        {ShortcutPlace::Documents, "/Documenti/norvella.desktop"},
        {ShortcutPlace::ProgramsMenu, "/data/applications/norvella.desktop"},
        {ShortcutPlace::StartMenu, "/data/applications/norvella.desktop"},
        {ShortcutPlace::Autostart, "/config/autostart/norvella.desktop"},
    };
    for (const auto& c : cases) {
        const QString path = home.dir.path() + c.path;
        ASSERT_TRUE(CreateShortcut(home.roots, c.place, home.program)) << c.path.toStdString();
        EXPECT_EQ(ShortcutPath(home.roots, c.place), path);
        const QString text = Read(path);
        // Shortcuts start the program with no %f and run it from its own folder.
        EXPECT_TRUE(text.contains("\nExec=\"/opt/Mio Norvella/Norvella\"\n")) << text.toStdString();
        EXPECT_TRUE(text.contains("\nPath=/opt/Mio Norvella\n"));
        EXPECT_TRUE(text.contains("\nName=Norvella Freeware\n"));
    }
    // Only the desktop copy is checked for the executable bit.
    EXPECT_TRUE(QFileInfo(home.dir.path() + "/Scrivania/norvella.desktop").isExecutable());

    // A place the desktop does not name gets nothing, anywhere.
    Home unknown;
    // With no desktop folder the call fails and the temporary home stays empty: nothing goes to
    // any other place.
    unknown.roots.desktop.clear();
    EXPECT_FALSE(CreateShortcut(unknown.roots, ShortcutPlace::Desktop, unknown.program));
    EXPECT_TRUE(QDir(unknown.dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(DesktopIntegration, RootsFollowTheXdgVariables)
{
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", "/tmp/dati");
    // A relative value is ignored, so configHome falls back to .config under the home folder,
    // while the absolute data path is taken as given.
    qputenv("XDG_CONFIG_HOME", "relativa");
    const Roots roots = Roots::FromEnvironment();
    EXPECT_EQ(roots.dataHome, "/tmp/dati");
    EXPECT_EQ(roots.configHome, QDir::homePath() + "/.config");
    // Puts both variables back for later tests; one that was empty or unset before is unset.
    for (const auto& [name, value] : {std::pair{"XDG_DATA_HOME", oldData}, std::pair{"XDG_CONFIG_HOME", oldConfig}}) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
}

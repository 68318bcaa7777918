#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The program's place on a Linux desktop, per user and by the XDG rules: the MIME types of cards
// (".tlq") and encrypted files (".Criptato") as shared-mime-info packages with their icons, the
// desktop entry that opens cards in the program, and launchers on the desktop, in the documents,
// in the applications menu and in the autostart folder. Every file is written atomically; removal
// deletes only the files named here. The desktop's tools (update-mime-database,
// update-desktop-database, xdg-mime) are run when installed, with arguments and never a shell.
namespace DesktopIntegration {

// The folders the files go to. FromEnvironment reads XDG_DATA_HOME and XDG_CONFIG_HOME (falling
// back to ~/.local/share and ~/.config) and the desktop and documents folders of user-dirs.dirs.
struct Roots {
    QString dataHome;
    QString configHome;
    QString desktop;   // empty when unknown
    QString documents; // empty when unknown
    static Roots FromEnvironment();
};

// What a desktop file needs of the program: its executable, its folder (the launchers' working
// folder) and its icon as PNG bytes.
struct Program {
    QString executable;
    QString folder;
    QByteArray iconPng;
};

enum class FileType { Card, Encrypted };

QString MimeTypeOf(FileType type);  // "application/x-norvella-card", "application/x-norvella-encrypted"
QString DesktopEntryName();         // the desktop entry that opens cards, "norvella-card.desktop"

// Writes the type's MIME package and icon (and, for cards, the desktop entry whose Exec quotes the
// program's path, made the default for the type). True only when every file exists afterwards;
// otherwise error says why.
bool RegisterType(const Roots& roots, FileType type, const Program& program, QString* error = nullptr);
// Deletes the files RegisterType writes for the type and nothing else. True when none is left.
bool RemoveType(const Roots& roots, FileType type, QString* error = nullptr);
// The files RegisterType writes for the type.
QStringList TypeFilePaths(const Roots& roots, FileType type);
// Whether every file of the type is in place.
bool IsTypeRegistered(const Roots& roots, FileType type);

// The places of a launcher to the program.
enum class ShortcutPlace { Desktop, Documents, ProgramsMenu, StartMenu, Autostart };
// The folder of a place; empty when the desktop does not say.
QString ShortcutFolder(const Roots& roots, ShortcutPlace place);
// The launcher file of a place (empty when its folder is unknown).
QString ShortcutPath(const Roots& roots, ShortcutPlace place);
// Writes the launcher, making its folder when missing. Nothing is written when the folder is unknown.
bool CreateShortcut(const Roots& roots, ShortcutPlace place, const Program& program, QString* error = nullptr);

// The Exec value that starts the program on one file: the path double-quoted with the
// desktop-entry escapes, followed by " %f" when withFile. Empty for a path that cannot be quoted
// (control characters).
QString ExecValue(const QString& executable, bool withFile);

} // namespace DesktopIntegration

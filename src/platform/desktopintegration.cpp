/*
 * Writes and removes per-user XDG desktop files for the program. FilesOf gives each FileType a
 * fixed set of names, and the path helpers turn them into the MIME package, desktop entry and icon
 * paths under roots.dataHome. RegisterType writes these through WriteTypeFiles in the order icon,
 * package, then entry, runs the desktop tools, and judges success by IsTypeRegistered. When that
 * fails it deletes every path TypeFilePaths names. CreateShortcut writes a launcher into the
 * folder ShortcutFolder picks, and every write goes through WriteFile, which makes the folder and
 * then writes atomically.
 */
#include "platform/desktopintegration.h"

#include "foundation/atomicfile.h"
#include "foundation/fixedtexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

namespace DesktopIntegration {
namespace {

// The fixed names of one file type. opensInProgram decides whether a desktop entry is written,
// checked and removed alongside the MIME package and the icon.
struct TypeFiles {
    const char* id; // file names: mime/packages/<id>.xml, applications/<id>.desktop
    const char* mime;
    const char* glob;
    const char* comment;
    bool opensInProgram;
};

// Any type other than Card maps to the encrypted set. The statics are built once, on the first
// call, and returned by reference.
const TypeFiles& FilesOf(FileType type)
{
    static const TypeFiles card{"norvella-card", "application/x-norvella-card", "*.tlq", "Norvella Talvane Ship", true};
    static const TypeFiles encrypted{"norvella-encrypted", "application/x-norvella-encrypted", "*.Criptato",
                                     "Norvella File Criptato", false};
    return type == FileType::Card ? card : encrypted;
}

QString HomeFolder()
{
    return QDir::homePath();
}

// The variable's value wins only when it is absolute. With XDG_DATA_HOME set to "rel/dir", the
// result is "<home>/.local/share". cleanPath drops doubled and trailing slashes.
QString XdgFolder(const char* variable, const char* fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // The base-directory rules ignore a relative value.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(HomeFolder() + QLatin1Char('/') + QLatin1String(fallback));
}

QString MimePackagePath(const Roots& roots, const TypeFiles& files)
{
    // With dataHome "/home/u/.local/share", this gives
    // "/home/u/.local/share/mime/packages/<id>.xml".
    return roots.dataHome + QStringLiteral("/mime/packages/") + QLatin1String(files.id) + QStringLiteral(".xml");
}

QString TypeEntryPath(const Roots& roots, const TypeFiles& files)
{
    return roots.dataHome + QStringLiteral("/applications/") + QLatin1String(files.id) + QStringLiteral(".desktop");
}

QString IconName(const TypeFiles& files)
{
    // The MIME type with '/' turned into '-', so "application/x-example" becomes
    // "application-x-example". The package's icon element uses this same name, which is how the
    // PNG at TypeIconPath is found.
    return QString::fromLatin1(files.mime).replace(QLatin1Char('/'), QLatin1Char('-'));
}

QString TypeIconPath(const Roots& roots, const TypeFiles& files)
{
    return roots.dataHome + QStringLiteral("/icons/hicolor/32x32/mimetypes/") + IconName(files) + QStringLiteral(".png");
}

QString ProgramIconPath(const Roots& roots)
{
    return roots.dataHome + QStringLiteral("/icons/hicolor/32x32/apps/norvella.png");
}

// Any code below 0x20, including tab and newline, counts, and so does DEL. A newline inside a
// value would start a new line in a desktop entry.
bool HasControlCharacters(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// A value of type string or localestring: backslashes doubled (control characters are refused
// before this).
QString EscapeString(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return out;
}

QString XmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}

bool WriteFile(const QString& path, const QByteArray& bytes, QString* error)
{
    // mkpath also returns true when the folder already exists. Only a folder that cannot be made
    // stops the write here.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = FixedTexts::Text(FixedTexts::Id::DesktopFolderNotMade).arg(QFileInfo(path).absolutePath());
        return false;
    }
    QString reason;
    // The atomic writer's own reason is passed on unchanged. A null error is allowed throughout.
    if (!AtomicFile::Write(path, bytes, AtomicFile::Access::Public, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    return true;
}

bool RemoveFile(const QString& path, QString* error)
{
    const QFileInfo info(path);
    // QFileInfo follows links, so a dangling symlink reports that it does not exist. The isSymLink
    // test still removes such a link instead of counting it as gone.
    if (!info.exists() && !info.isSymLink())
        return true;
    if (QFile::remove(path))
        return true;
    if (error)
        *error = FixedTexts::Text(FixedTexts::Id::DesktopFileNotRemoved).arg(path);
    return false;
}

// Runs a desktop tool when it is installed, with the roots in its environment. Its outcome is
// advisory: the files are what counts.
void RunTool(const Roots& roots, const QString& tool, const QStringList& arguments)
{
    // A tool that is not installed is skipped silently, and no error is reported.
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty())
        return;
    QProcess process;
    // The tool sees the same data and config roots the files were written under, even when Roots
    // differ from the process's own environment.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), roots.dataHome);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), roots.configHome);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Standard input comes from the null device, so the tool cannot wait for input.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(path, arguments);
    // The tool gets 5 s to start and 20 s to finish. One still running is killed and given 2 s to
    // end, and its exit status is never read.
    if (!process.waitForStarted(5000))
        return;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

void Refresh(const Roots& roots)
{
    RunTool(roots, QStringLiteral("update-mime-database"), {roots.dataHome + QStringLiteral("/mime")});
    RunTool(roots, QStringLiteral("update-desktop-database"), {roots.dataHome + QStringLiteral("/applications")});
}

// A shared-mime-info package for one type. Only the comment is XML-escaped; the type, icon name
// and glob come from FilesOf's fixed texts.
QByteArray MimePackage(const TypeFiles& files)
{
    QString xml;
    xml += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    xml += QStringLiteral("<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    xml += QStringLiteral("  <mime-type type=\"%1\">\n").arg(QLatin1String(files.mime));
    xml += QStringLiteral("    <comment>%1</comment>\n").arg(XmlEscaped(QLatin1String(files.comment)));
    xml += QStringLiteral("    <icon name=\"%1\"/>\n").arg(IconName(files));
    xml += QStringLiteral("    <glob pattern=\"%1\"/>\n").arg(QLatin1String(files.glob));
    xml += QStringLiteral("  </mime-type>\n");
    xml += QStringLiteral("</mime-info>\n");
    return xml.toUtf8();
}

// The exec value arrives already escaped by ExecValue, so it does not pass through EscapeString a
// second time. The Icon line is left out when no icon was written.
QStringList EntryHeader(const QString& name, const QString& comment, const QString& exec, const QString& icon)
{
    QStringList lines{QStringLiteral("[Desktop Entry]"), QStringLiteral("Type=Application"),
                      QStringLiteral("Version=1.0"), QStringLiteral("Name=") + EscapeString(name),
                      QStringLiteral("Comment=") + EscapeString(comment), QStringLiteral("Exec=") + exec};
    if (!icon.isEmpty())
        lines << QStringLiteral("Icon=") + EscapeString(icon);
    lines << QStringLiteral("Terminal=false");
    return lines;
}

QByteArray Joined(const QStringList& lines)
{
    // Lines are joined with '\n' and get a final newline, then the result is encoded as UTF-8.
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

bool CheckProgram(const Program& program, QString* error)
{
    // A program is refused when its executable is empty or relative, or when its executable or
    // folder holds control characters. An empty folder is accepted.
    if (program.executable.isEmpty() || !QDir::isAbsolutePath(program.executable)
        || HasControlCharacters(program.executable) || HasControlCharacters(program.folder)) {
        if (error)
            *error = FixedTexts::Text(FixedTexts::Id::DesktopProgramPath);
        return false;
    }
    return true;
}

} // namespace

Roots Roots::FromEnvironment()
{
    Roots roots;
    roots.dataHome = XdgFolder("XDG_DATA_HOME", ".local/share");
    roots.configHome = XdgFolder("XDG_CONFIG_HOME", ".config");
    // QStandardPaths may return empty strings here, and ShortcutFolder then treats the place as
    // unknown.
    roots.desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    roots.documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return roots;
}

QString MimeTypeOf(FileType type)
{
    return QLatin1String(FilesOf(type).mime);
}

QString DesktopEntryName()
{
    // Always the card type's id, because only that type gets a desktop entry.
    return QLatin1String(FilesOf(FileType::Card).id) + QStringLiteral(".desktop");
}

QString ExecValue(const QString& executable, bool withFile)
{
    // An empty path or one with control characters yields an empty value.
    if (executable.isEmpty() || HasControlCharacters(executable))
        return {};
    // Inside double quotes the characters ", `, $ and \ take a backslash; a "%" is doubled so it
    // is no field code; then the value as a whole gets the string escapes (backslashes doubled).
    QString quoted;
    for (const QChar c : executable) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // For "/x/$y", the loop gives /x/\$y. Wrapping in quotes and doubling backslashes then gives
    // "/x/\\$y". A '%' in the path comes out as "%%".
    QString value = EscapeString(QLatin1Char('"') + quoted + QLatin1Char('"'));
    if (withFile)
        value += QStringLiteral(" %f");
    return value;
}

namespace {

bool WriteTypeFiles(const Roots& roots, FileType type, const Program& program, QString* error)
{
    const TypeFiles& files = FilesOf(type);
    // For cards the program is checked before anything is written, so a bad path leaves no files.
    // The encrypted type never uses the program's path.
    if (files.opensInProgram && !CheckProgram(program, error))
        return false;
    // The icon is optional, and it is written before the package and the entry that name it.
    if (!program.iconPng.isEmpty() && !WriteFile(TypeIconPath(roots, files), program.iconPng, error))
        return false;
    if (!WriteFile(MimePackagePath(roots, files), MimePackage(files), error))
        return false;
    if (files.opensInProgram) {
        // The entry's Icon points at the type icon file, but only when that icon was written
        // above.
        QStringList lines = EntryHeader(QStringLiteral("Norvella"), QStringLiteral("Apri con Norvella Freeware"),
                                        ExecValue(program.executable, true),
                                        program.iconPng.isEmpty() ? QString() : TypeIconPath(roots, files));
        // NoDisplay keeps this entry out of application menus. It exists only to open the type.
        lines << QStringLiteral("MimeType=%1;").arg(QLatin1String(files.mime)) << QStringLiteral("NoDisplay=true");
        if (!WriteFile(TypeEntryPath(roots, files), Joined(lines), error))
            return false;
    }
    // The caches are rebuilt after every file is in place, and xdg-mime then makes the entry the
    // default handler. The tools' results are not checked: the verdict comes from
    // IsTypeRegistered.
    Refresh(roots);
    if (files.opensInProgram)
        RunTool(roots, QStringLiteral("xdg-mime"),
                {QStringLiteral("default"), DesktopEntryName(), QLatin1String(files.mime)});
    if (!IsTypeRegistered(roots, type)) {
        if (error)
            *error = FixedTexts::Text(FixedTexts::Id::DesktopTypeNotWritten);
        return false;
    }
    return true;
}

} // namespace

// On failure, error keeps WriteTypeFiles' message. The cleanup removes each path TypeFilePaths
// names, ignoring errors, then rebuilds the caches.
bool RegisterType(const Roots& roots, FileType type, const Program& program, QString* error)
{
    if (WriteTypeFiles(roots, type, program, error))
        return true;
    // Half a type is no type: what this attempt wrote goes again.
    for (const QString& path : TypeFilePaths(roots, type))
        RemoveFile(path, nullptr);
    Refresh(roots);
    return false;
}

bool RemoveType(const Roots& roots, FileType type, QString* error)
{
    const TypeFiles& files = FilesOf(type);
    // Every file is attempted even after one fails, because each call comes before "&& removed".
    // error ends up holding the message of the last failure.
    bool removed = RemoveFile(MimePackagePath(roots, files), error);
    if (files.opensInProgram)
        removed = RemoveFile(TypeEntryPath(roots, files), error) && removed;
    removed = RemoveFile(TypeIconPath(roots, files), error) && removed;
    Refresh(roots);
    return removed;
}

QStringList TypeFilePaths(const Roots& roots, FileType type)
{
    const TypeFiles& files = FilesOf(type);
    // The paths are listed in the order package, entry (cards only), icon.
    QStringList paths{MimePackagePath(roots, files)};
    if (files.opensInProgram)
        paths << TypeEntryPath(roots, files);
    paths << TypeIconPath(roots, files);
    return paths;
}

bool IsTypeRegistered(const Roots& roots, FileType type)
{
    const TypeFiles& files = FilesOf(type);
    if (!QFileInfo::exists(MimePackagePath(roots, files)))
        return false;
    // Only the package and, for cards, the entry are checked. The icon's presence does not matter
    // here.
    return !files.opensInProgram || QFileInfo::exists(TypeEntryPath(roots, files));
}

QString ShortcutFolder(const Roots& roots, ShortcutPlace place)
{
    switch (place) {
    case ShortcutPlace::Desktop:
        return roots.desktop;
    case ShortcutPlace::Documents:
        return roots.documents;
    case ShortcutPlace::ProgramsMenu:
    case ShortcutPlace::StartMenu:
        // Both menu places map to the same applications folder, so they share one launcher file.
        return roots.dataHome.isEmpty() ? QString() : roots.dataHome + QStringLiteral("/applications");
    case ShortcutPlace::Autostart:
        return roots.configHome.isEmpty() ? QString() : roots.configHome + QStringLiteral("/autostart");
    }
    return {};
}

QString ShortcutPath(const Roots& roots, ShortcutPlace place)
{
    const QString folder = ShortcutFolder(roots, place);
    // Each place has one fixed file name, so creating the launcher again overwrites it.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/norvella.desktop");
}

bool CreateShortcut(const Roots& roots, ShortcutPlace place, const Program& program, QString* error)
{
    const QString path = ShortcutPath(roots, place);
    if (path.isEmpty()) {
        if (error)
            *error = FixedTexts::Text(FixedTexts::Id::DesktopPlaceUnknown);
        return false;
    }
    if (!CheckProgram(program, error))
        return false;
    QString icon;
    // A failed icon write stops the call before any launcher is written.
    if (!program.iconPng.isEmpty()) {
        icon = ProgramIconPath(roots);
        if (!WriteFile(icon, program.iconPng, error))
            return false;
    }
    QStringList lines = EntryHeader(QStringLiteral("Norvella Freeware"), QStringLiteral("Norvella Freeware 4.0"),
                                    ExecValue(program.executable, false), icon);
    // Path= is written only when a folder is given.
    if (!program.folder.isEmpty())
        lines << QStringLiteral("Path=") + EscapeString(program.folder);
    lines << QStringLiteral("Categories=Utility;Security;");
    if (!WriteFile(path, Joined(lines), error))
        return false;
    // Launchers on the desktop and in the documents start only when they may be executed.
    if (place == ShortcutPlace::Desktop || place == ShortcutPlace::Documents)
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    // Only the menu places refresh the desktop database of their folder.
    if (place == ShortcutPlace::ProgramsMenu || place == ShortcutPlace::StartMenu)
        RunTool(roots, QStringLiteral("update-desktop-database"), {ShortcutFolder(roots, place)});
    // Success means the launcher file exists after the write.
    return QFileInfo::exists(path);
}

} // namespace DesktopIntegration

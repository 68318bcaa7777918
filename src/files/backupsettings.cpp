/*
 * Reads the backup window's settings by key from the ini section, and writes them back as whole
 * "key = True/False" lines at fixed line numbers of the configuration file. Load and Save are not
 * symmetric: levelSetting and protectionAllowed are read but never written.
 */
#include "files/backupsettings.h"

#include "app/configfile.h"
#include "foundation/inireader.h"

namespace {

constexpr const char* kLevel = "NorvBackupCompressionLevelAlgorithm";
constexpr const char* kZip = "NorvBackupFileExtensionZip";
constexpr const char* kProtected = "NorvBackupUmbrixAlgorithmActive";
constexpr const char* kProtectionAllowed = "NorvUmbrixAlgorithmControl";
constexpr const char* kViewBackup = "NorvBackupViewArchive";
constexpr const char* kViewRestore = "NorqRestoreViewArchive";
constexpr const char* kDeleteArchive = "NorvRestoreDeleteArchive";

// Builds a whole configuration line: Line(kZip, true) gives "NorvBackupFileExtensionZip = True".
QString Line(const char* key, bool value)
{
    return QString::fromLatin1(key) + (value ? QStringLiteral(" = True") : QStringLiteral(" = False"));
}

} // namespace

QString BackupSettings::Extension() const
{
    return zip ? QStringLiteral(".zip") : QStringLiteral(".arj");
}

BackupSettings BackupSettings::Load(const IniReader& ini)
{
    const QString section = QString::fromLatin1(ConfigFile::kSection);
    // A missing key reads as the fallback's own text, so it compares equal to "True" exactly when
    // the fallback is true. Any other stored value, such as "true" or "1", counts as false.
    const auto flag = [&](const char* key, bool fallback) {
        return ini.ReadString(section, QString::fromLatin1(key), fallback ? QStringLiteral("True") : QStringLiteral("False")) ==
               QLatin1String("True");
    };
    BackupSettings s;
    // Kept as stored, 0 when missing; Level() maps it to a ZipLevel.
    s.levelSetting = ini.ReadInteger(section, QString::fromLatin1(kLevel), 0);
    s.zip = flag(kZip, true);
    s.protectedField = flag(kProtected, true);
    s.protectionAllowed = flag(kProtectionAllowed, true);
    s.viewBackupFolder = flag(kViewBackup, true);
    s.viewRestoreFolder = flag(kViewRestore, true);
    s.deleteArchive = flag(kDeleteArchive, false);
    return s;
}

bool BackupSettings::Save(ConfigFile& config) const
{
    // Each line is replaced whole at its number rather than found by key, so the numbers must
    // match where these keys sit in the configuration template.
    config.SetLine(99, Line(kZip, zip));
    config.SetLine(100, Line(kProtected, protectedField));
    config.SetLine(156, Line(kViewBackup, viewBackupFolder));
    config.SetLine(157, Line(kViewRestore, viewRestoreFolder));
    config.SetLine(158, Line(kDeleteArchive, deleteArchive));
    return config.Save();
}

#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <vector>

// Everything the update program needs to know about where it runs and whom it talks to.
// main() fills it from the program folder, "Updater.ini" and the command line; tests build one
// directly with a temporary program folder, a loopback server, their own key and short timings.
class UpdateSettings
{
public:
    static constexpr const char* MainExecutableName = "Norvella";
    static constexpr const char* DownloadFolderName = "Downloads";
    static constexpr const char* VersionFileName = "Aggiorna.txt";
    static constexpr const char* PackageFileName = "Norvella.rar";
    static constexpr const char* SignatureFileName = "Norvella.rar.sig";
    static constexpr const char* IniFileName = "Updater.ini";

    QString programFolder;                 // always with a trailing '/'
    QUrl baseUrl;                          // scheme and host of the project's server (no trailing '/')
    bool allowHttp = false;                // plain http only when "Updater.ini" or the command line says so
    std::vector<std::uint8_t> publicKey;   // Ed25519 key the package signature must verify against
    QString channelName;                   // the main program's single-instance channel (in the private folder)
    QString lockFilePath;                  // lock file that keeps the update program to one instance; empty: none
    int tickIntervalMs = 1000;             // step machine of the window
    int transferTimeoutMs = 30000;         // a download with no data for this long fails
    int closeWaitMs = 120000;              // how long the user may take to close the main program on request
    int releaseWaitMs = 10000;             // after its answer "closed", until its lock is free

    // Bounds on what the server and the package may make the program hold or write. The package
    // bounds come from "Updater.ini" ("MaxPackageSize", "MaxPackageEntries", "MaxUnpackedSize" in
    // bytes or entries, "DownloadTimeLimit" in seconds); the others are fixed.
    qint64 maxVersionFileBytes = 4096;               // only this much of the version file is read
    qint64 maxSignatureBytes = 4096;
    qint64 maxPackageBytes = qint64(256) << 20;
    qint64 maxPackageEntries = 10000;
    qint64 maxUnpackedBytes = qint64(1) << 30;
    int versionTimeLimitMs = 60000;                  // a download that takes longer in all fails
    int packageTimeLimitMs = 30 * 60000;

    // Defaults for a program folder: the project's https server, the built-in key, the per-user names.
    static UpdateSettings Defaults(const QString& programFolder);
    // Defaults, then "Updater.ini" of the program folder, then the options "--base-url <url>" and
    // "--allow-http" of the command line (arguments without the program name).
    static UpdateSettings Load(const QString& programFolder, const QStringList& arguments);

    // Empty when the settings can be used; otherwise why not (an address that is not https, or
    // http without permission, a key that is not 32 bytes).
    QString Validate() const;

    QString Host() const;
    QUrl VersionFileUrl() const;
    QUrl PackageUrl() const;
    QUrl SignatureUrl() const;

    QString MainExecutablePath() const;
    QString DownloadFolder() const;        // with a trailing '/'

    static std::vector<std::uint8_t> BuiltInPublicKey();
    static std::vector<std::uint8_t> FromHex(const QString& hex);   // empty when not valid hex

private:
    QUrl ServerFile(const QString& path) const;
};

/*
 * Builds and checks the update program's settings. Defaults fills in the program folder, the
 * server base, the built-in key and the per-user lock names. Load then layers the INI file's
 * Updater keys and two command-line options on top. Validate rejects unusable addresses and keys.
 * The remaining methods derive server URLs and local paths from these fields.
 */
#include "updatesettings.h"

#include "foundation/privateruntimefolder.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

#include <unistd.h>

#ifndef NORVELLA_UPDATE_PUBLIC_KEY
#error "NORVELLA_UPDATE_PUBLIC_KEY must be defined by the build"
#endif

namespace {

const char* const DefaultBaseUrl = "https://www.norvella-software.it";
const char* const ServerFolder = "/download/Portable/";

// Names of the single-instance channels can be redirected, so that tests never reach a real
// running program of the same user.
const char* const LockOverrideVariable = "NORVELLA_UPDATER_LOCK";

QString WithTrailingSlash(const QString& folder)
{
    // cleanPath drops doubled slashes and "." parts: "/opt/app//" becomes "/opt/app" and then
    // "/opt/app/"; "/" stays as it is, with no second slash.
    QString result = QDir::cleanPath(folder);
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

QUrl NormalisedBase(const QString& text)
{
    // StrictMode turns malformed text into an invalid URL, which Validate then reports.
    QUrl url(text.trimmed(), QUrl::StrictMode);
    QString path = url.path();
    // Trailing slashes are dropped so ServerFile's concatenation yields exactly one slash: a base
    // path "/base/" becomes "/base".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path);
    return url;
}

// The keys of the "[Updater]" section (or of lines before any section) of a small INI file.
// Lines are "key=value"; ';' and '#' start comments; a missing file, or anything but a plain
// file, yields nothing, and only the first 64 KiB are read.
QHash<QString, QString> ReadIni(const QString& path)
{
    QHash<QString, QString> values;
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    // Starts true so keys before any section header count.
    bool inSection = true;
    // The 64 KiB limit is tested before each line, so the last line may reach a little past it;
    // readLine(4096) takes at most 4095 bytes, so a longer line is read in pieces, each handled as
    // its own line.
    while (!file.atEnd() && file.pos() < 65536) {
        const QString line = QString::fromUtf8(file.readLine(4096)).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Any header switches the state; the match is case-insensitive, so "[updater]" counts,
            // and keys of any other section are ignored until the next Updater header.
            inSection = line.mid(1, line.size() - 2).trimmed().compare(QLatin1String("Updater"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // equals > 0 skips lines with no '=' or an empty key; a repeated key replaces the earlier
        // value.
        if (inSection && equals > 0)
            values.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return values;
}

// A positive whole number of the file, or the fallback.
qint64 PositiveNumber(const QHash<QString, QString>& ini, const char* key, qint64 fallback)
{
    bool ok = false;
    const qint64 value = ini.value(QLatin1String(key)).trimmed().toLongLong(&ok);
    // Missing, non-numeric, zero or negative values all give the fallback; "0" keeps the default.
    return ok && value > 0 ? value : fallback;
}

} // namespace

UpdateSettings UpdateSettings::Defaults(const QString& programFolder)
{
    UpdateSettings s;
    s.programFolder = WithTrailingSlash(programFolder);
    s.baseUrl = NormalisedBase(QString::fromLatin1(DefaultBaseUrl));
    s.publicKey = BuiltInPublicKey();
    const QString uid = QString::number(getuid());
    s.channelName = PrivateRuntimeFolder::DefaultChannelName();
    // A variable that is set but empty yields an empty path, which the header describes as no
    // lock.
    s.lockFilePath = qEnvironmentVariableIsSet(LockOverrideVariable)
                         ? qEnvironmentVariable(LockOverrideVariable)
                         : PrivateRuntimeFolder::Locate(QStringLiteral("Updater-") + uid + QStringLiteral(".lock"));
    return s;
}

UpdateSettings UpdateSettings::Load(const QString& programFolder, const QStringList& arguments)
{
    UpdateSettings s = Defaults(programFolder);
    const QString iniPath = s.programFolder + QLatin1String(IniFileName);
    const QHash<QString, QString> ini = ReadIni(iniPath);
    const QString base = ini.value(QStringLiteral("BaseUrl")).trimmed();
    if (!base.isEmpty())
        s.baseUrl = NormalisedBase(base);
    // Only the exact text "True" enables http; "true" or "1" leave it off.
    s.allowHttp = ini.value(QStringLiteral("AllowHttp")).trimmed() == QLatin1String("True");
    s.maxPackageBytes = PositiveNumber(ini, "MaxPackageSize", s.maxPackageBytes);
    s.maxPackageEntries = PositiveNumber(ini, "MaxPackageEntries", s.maxPackageEntries);
    s.maxUnpackedBytes = PositiveNumber(ini, "MaxUnpackedSize", s.maxUnpackedBytes);
    const qint64 seconds = PositiveNumber(ini, "DownloadTimeLimit", s.packageTimeLimitMs / 1000);
    // Clamped before the multiplication so the product fits an int: the default of 1800 s gives
    // 1,800,000 ms, and the cap of 86,400 s gives 86,400,000 ms.
    s.packageTimeLimitMs = static_cast<int>(std::min<qint64>(seconds, 24 * 3600) * 1000);
    // Applied after the INI file, so the command line wins; a trailing "--base-url" with no value
    // and any unknown argument are ignored.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--base-url") && i + 1 < arguments.size())
            s.baseUrl = NormalisedBase(arguments[++i]);
        else if (arguments[i] == QLatin1String("--allow-http"))
            s.allowHttp = true;
    }
    return s;
}

QString UpdateSettings::Validate() const
{
    if (!baseUrl.isValid() || baseUrl.host().isEmpty())
        return QStringLiteral("server address is not a valid URL");
    const QString scheme = baseUrl.scheme().toLower();
    if (scheme == QLatin1String("http")) {
        if (!allowHttp)
            return QStringLiteral("plain http is not allowed for the server address");
    } else if (scheme != QLatin1String("https")) {
        return QStringLiteral("the server address must use https");
    }
    // ServerFile replaces only the path, so a query, fragment or user info would be carried into
    // every file URL.
    if (!baseUrl.query().isEmpty() || !baseUrl.fragment().isEmpty() || !baseUrl.userInfo().isEmpty())
        return QStringLiteral("the server address must name only a server and a path");
    // Ed25519 public keys are 32 bytes; a bad hex text gives an empty key, which fails here.
    if (publicKey.size() != 32)
        return QStringLiteral("the package signing key is not a 32-byte Ed25519 key");
    return {};
}

QString UpdateSettings::Host() const
{
    return baseUrl.host();
}

QUrl UpdateSettings::ServerFile(const QString& name) const
{
    QUrl url = baseUrl;
    // A base path "/base" gives "/base/download/Portable/Aggiorna.txt" for the version file.
    url.setPath(baseUrl.path() + QLatin1String(ServerFolder) + name);
    return url;
}

QUrl UpdateSettings::VersionFileUrl() const
{
    return ServerFile(QLatin1String(VersionFileName));
}

QUrl UpdateSettings::PackageUrl() const
{
    return ServerFile(QLatin1String(PackageFileName));
}

QUrl UpdateSettings::SignatureUrl() const
{
    return ServerFile(QLatin1String(SignatureFileName));
}

QString UpdateSettings::MainExecutablePath() const
{
    return programFolder + QLatin1String(MainExecutableName);
}

QString UpdateSettings::DownloadFolder() const
{
    return programFolder + QLatin1String(DownloadFolderName) + QLatin1Char('/');
}

std::vector<std::uint8_t> UpdateSettings::BuiltInPublicKey()
{
    // The key comes as hex text fixed at build time.
    return FromHex(QStringLiteral(NORVELLA_UPDATE_PUBLIC_KEY));
}

std::vector<std::uint8_t> UpdateSettings::FromHex(const QString& hex)
{
    const QString text = hex.trimmed();
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]*$"));
    // Odd length or any non-hex character gives an empty result; "0aFF" gives the bytes 0x0A and
    // 0xFF.
    if (text.size() % 2 != 0 || !hexDigits.match(text).hasMatch())
        return {};
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(text.size() / 2));
    for (qsizetype i = 0; i < text.size(); i += 2) {
        bool ok = false;
        const uint value = text.mid(i, 2).toUInt(&ok, 16);
        if (!ok)
            return {};
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

#include "app/configfile.h"

#include "app/configtemplate.h"
#include "foundation/boundedread.h"
#include "foundation/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ConfigFile::ConfigFile(const QString& programFolder) : programFolder_(programFolder) {}

QString ConfigFile::FilePath() const
{
    return QDir(programFolder_).filePath(QString::fromLatin1(kFileName));
}

bool ConfigFile::Exists() const
{
    return QFileInfo::exists(FilePath());
}

bool ConfigFile::EnsureIniFile(QString* error)
{
    if (Exists())
        return true;
    QString why;
    const bool ok = Report(WriteLines(FilePath(), ConfigTemplate::Lines(), &why), why);
    if (error)
        *error = why;
    return ok;
}

bool ConfigFile::Report(bool saved, const QString& error)
{
    if (saved) {
        saveFailureReported_ = false;
    } else if (!saveFailureReported_) {
        saveFailureReported_ = true;
        if (onProblem)
            onProblem(Problem::CannotSave, error);
    }
    return saved;
}

std::optional<QString> ConfigFile::Damage(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    QByteArray data;
    QString error;
    if (!BoundedRead::Read(path, data, kMaxFileSize, &error))
        return error;
    qsizetype lineLength = 0;
    for (const char c : data) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n' || byte == '\r') {
            lineLength = 0;
            continue;
        }
        // The writer never writes a control character other than the line ends (a tab is
        // tolerated from a hand edit).
        if (byte < 0x20 && byte != '\t')
            return QStringLiteral("binary bytes, not text");
        if (++lineLength > kMaxLineLength)
            return QStringLiteral("a line longer than %1 characters").arg(kMaxLineLength);
    }
    return std::nullopt;
}

bool ConfigFile::RepairIfDamaged()
{
    const std::optional<QString> damage = Damage(FilePath());
    if (!damage)
        return true;
    const QString aside = FilePath() + QLatin1String(kDamagedSuffix);
    // An older damaged copy (file or folder) makes room for this one.
    if (QFileInfo(aside).isDir() && !QFileInfo(aside).isSymLink())
        QDir(aside).removeRecursively();
    else
        QFile::remove(aside);
    if (!QFile::rename(FilePath(), aside) && !QDir().rename(FilePath(), aside)) {
        Report(false, QStringLiteral("%1, and it cannot be set aside").arg(*damage));
        return false;
    }
    if (onProblem)
        onProblem(Problem::Damaged, *damage);
    ListConf.clear();
    QString error;
    const bool written = Report(WriteLines(FilePath(), ConfigTemplate::Lines(), &error), error);
    if (written)
        ListConf = ConfigTemplate::Lines();
    return written;
}

bool ConfigFile::LoadListConf()
{
    bool ok = false;
    QStringList lines = ReadLines(FilePath(), &ok);
    if (!ok)
        return false;
    ListConf = std::move(lines);
    return true;
}

void ConfigFile::PadToTemplate()
{
    const QStringList& tpl = ConfigTemplate::Lines();
    while (ListConf.size() < ConfigTemplate::kLineCount)
        ListConf.append(tpl.at(ListConf.size()));
}

bool ConfigFile::Save(QString* error)
{
    PadToTemplate();
    QString why;
    const bool ok = Report(WriteLines(FilePath(), ListConf, &why), why);
    if (error)
        *error = why;
    return ok;
}

void ConfigFile::SetLine(int n, const QString& text)
{
    if (n < 0)
        return;
    PadToTemplate();
    while (ListConf.size() <= n)
        ListConf.append(QString());
    ListConf[n] = text;
}

bool ConfigFile::PutIniLine(int n, const QString& text, QString* error)
{
    SetLine(n, text);
    return Save(error);
}

namespace {

bool IsKeyLine(const QString& line, const QString& key)
{
    return line.startsWith(key) && line.mid(key.size()).trimmed().startsWith(QLatin1Char('='));
}

bool IsOwnLine(const QString& line)
{
    return IsKeyLine(line, QString::fromLatin1(ConfigFile::kGridColumnWidthsKey));
}

} // namespace

QStringList ConfigFile::BackupPaths() const
{
    QStringList paths = ListConf.mid(ConfigTemplate::kBackupPathsStart);
    paths.removeIf(IsOwnLine);
    return paths;
}

void ConfigFile::SetBackupPaths(const QStringList& paths)
{
    PadToTemplate();
    QStringList own = ListConf.mid(ConfigTemplate::kBackupPathsStart);
    own.removeIf([](const QString& line) { return !IsOwnLine(line); });
    ListConf = ListConf.mid(0, ConfigTemplate::kBackupPathsStart) + paths + own;
}

void ConfigFile::SetOwnLine(const QString& key, const QString& value)
{
    PadToTemplate();
    const QString line = key + QStringLiteral(" = ") + value;
    for (qsizetype i = ConfigTemplate::kBackupPathsStart; i < ListConf.size(); ++i) {
        if (IsKeyLine(ListConf.at(i), key)) {
            ListConf[i] = line;
            return;
        }
    }
    ListConf.append(line);
}

IniReader ConfigFile::Reader() const
{
    return IniReader::FromFile(FilePath());
}

QString ConfigFile::ReadString(const QString& key, const QString& fallback) const
{
    return Reader().ReadString(QString::fromLatin1(kSection), key, fallback);
}



QStringList ConfigFile::ReadLines(const QString& path, bool* ok)
{
    return TextFile::ReadLines(path, ok, kMaxFileSize);
}

bool ConfigFile::WriteLines(const QString& path, const QStringList& lines, QString* error)
{
    return TextFile::WriteLines(path, lines, error);
}

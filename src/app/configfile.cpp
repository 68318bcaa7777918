#include "app/configfile.h"

#include "app/configtemplate.h"
#include "app/cp1252codec.h"
#include "app/textlines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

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
    return WriteLines(FilePath(), ConfigTemplate::Lines(), error);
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
    return WriteLines(FilePath(), ListConf, error);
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

QStringList ConfigFile::BackupPaths() const
{
    return ListConf.mid(ConfigTemplate::kBackupPathsStart);
}

void ConfigFile::SetBackupPaths(const QStringList& paths)
{
    PadToTemplate();
    ListConf = ListConf.mid(0, ConfigTemplate::kBackupPathsStart) + paths;
}

IniReader ConfigFile::Reader() const
{
    return IniReader::FromFile(FilePath());
}

QString ConfigFile::ReadString(const QString& key, const QString& fallback) const
{
    return Reader().ReadString(QString::fromLatin1(kSection), key, fallback);
}

namespace {

QString DecodeLine(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return Cp1252Codec::Decode(bytes);
    return text;
}

} // namespace

QStringList ConfigFile::ReadLines(const QString& path, bool* ok)
{
    if (ok)
        *ok = false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return {};
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringList lines;
    for (const QByteArray& line : TextLines::Split(data))
        lines.append(DecodeLine(line));
    if (ok)
        *ok = true;
    return lines;
}

QByteArray ConfigFile::Encode(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines) {
        out += line.toUtf8();
        out += "\r\n";
    }
    return out;
}

bool ConfigFile::WriteLines(const QString& path, const QStringList& lines, QString* error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray data = Encode(lines);
    if (f.write(data) != data.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

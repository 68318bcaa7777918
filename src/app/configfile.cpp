#include "app/configfile.h"

#include "app/configtemplate.h"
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



QStringList ConfigFile::ReadLines(const QString& path, bool* ok)
{
    return TextFile::ReadLines(path, ok);
}

bool ConfigFile::WriteLines(const QString& path, const QStringList& lines, QString* error)
{
    return TextFile::WriteLines(path, lines, error);
}

#include "files/recentarchives.h"

#include "app/configfile.h"

#include <QFileInfo>

namespace RecentArchives {

QStringList Tidy(ConfigFile& config)
{
    const QStringList lines = config.BackupPaths();
    QStringList kept;
    QStringList existing;
    for (const QString& line : lines) {
        if (QFileInfo(line).isFile()) {
            existing.push_back(line);
            kept.push_back(line);
        } else if (line.startsWith(QLatin1String("RECENT"))) {
            kept.push_back(line);
        }
    }
    if (kept != lines) {
        config.SetBackupPaths(kept);
        config.Save();
    }
    return existing;
}

bool Add(ConfigFile& config, const QString& path)
{
    QStringList lines = config.BackupPaths();
    if (lines.contains(path))
        return true;
    lines.push_back(path);
    config.SetBackupPaths(lines);
    return config.Save();
}

} // namespace RecentArchives

#pragma once

#include <QString>
#include <QStringList>

class ConfigFile;

// The archives the backup window has made: the configuration's lines from 162 on, one full
// path per line, extension included, in the order they were first made.
namespace RecentArchives {

// The archives that still exist, for both archive fields. A line naming a missing file is
// dropped from ListConf and the file saved, unless it starts with "RECENT".
QStringList Tidy(ConfigFile& config);

// Appends path as the last line unless a line already names it (paths compare with case, as
// the file system does), and saves the file. False when saving failed.
bool Add(ConfigFile& config, const QString& path);

} // namespace RecentArchives

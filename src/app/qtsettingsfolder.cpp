#include "app/qtsettingsfolder.h"

#include <QSettings>

namespace QtSettingsFolder {

void KeepIn(const QString& programFolder)
{
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, programFolder);
}

} // namespace QtSettingsFolder

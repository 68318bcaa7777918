#pragma once

#include "services/siteopener.h"

#include <QList>
#include <QStringList>

// Site opener for tests: remembers the addresses and folders instead of starting a browser or
// a file manager.
class RecordingSiteOpener : public SiteOpener {
public:
    bool Open(const QUrl& url) override
    {
        opened.append(url);
        return browserStarts;
    }
    bool OpenFolder(const QString& folder) override
    {
        folders.append(folder);
        return fileManagerStarts;
    }
    QList<QUrl> opened;
    bool browserStarts = true; // false: as when no browser could be started
    QStringList folders;
    bool fileManagerStarts = true; // false: as when no file manager could show the folder
};

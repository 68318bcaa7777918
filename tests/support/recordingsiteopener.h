#pragma once

#include "services/siteopener.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <vector>

// Site opener for tests: remembers the addresses and folders instead of starting a browser or a
// file manager.
class RecordingSiteOpener : public SiteOpener {
public:
    bool Open(const QUrl& url) override
    {
        opened.append(url);
        return browserStarts;
    }
    bool OpenFolder(const QString& folder, std::function<void()> notShown = {}) override
    {
        folders.append(folder);
        if (fileManagerStarts && !fileManagerShows)
            lateFailures.push_back(std::move(notShown));
        return fileManagerStarts;
    }
    QList<QUrl> opened;
    bool browserStarts = true; // false: as when no browser could be started
    QStringList folders;
    bool fileManagerStarts = true; // false: as when no file manager could be started
    bool fileManagerShows = true;  // false: the opener starts, and finds later that nothing shows folders
    std::vector<std::function<void()>> lateFailures; // what a test calls to have that found
};

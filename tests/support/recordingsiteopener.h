#pragma once

#include "services/siteopener.h"

#include <QList>

// Site opener for tests: remembers the addresses instead of starting a browser.
class RecordingSiteOpener : public SiteOpener {
public:
    bool Open(const QUrl& url) override
    {
        opened.append(url);
        return browserStarts;
    }
    QList<QUrl> opened;
    bool browserStarts = true; // false: as when no browser could be started
};

#pragma once

#include "workspace/siteopener.h"

#include <QList>

// Site opener for tests: remembers the addresses instead of starting a browser.
class RecordingSiteOpener : public SiteOpener {
public:
    bool Open(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

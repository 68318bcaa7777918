#pragma once

#include <QUrl>

// Opens a web address in the user's browser.
class SiteOpener {
public:
    virtual ~SiteOpener() = default;
    // Only http and https addresses are opened; false for anything else or when no browser starts.
    virtual bool Open(const QUrl& url) = 0;
};

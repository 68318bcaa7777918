#pragma once

#include <QString>
#include <QUrl>

// Opens a web address in the user's browser, and a folder in the desktop's file manager.
class SiteOpener {
public:
    virtual ~SiteOpener() = default;
    // Only http and https addresses are opened; false for anything else or when no browser starts.
    virtual bool Open(const QUrl& url) = 0;
    // Shows a folder of this computer; false when it is no folder or no file manager could show it.
    virtual bool OpenFolder(const QString& folder) = 0;
};

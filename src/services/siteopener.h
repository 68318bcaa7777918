#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opens a web address in the user's browser, and a folder in the user's file manager.
class SiteOpener {
public:
    virtual ~SiteOpener() = default;
    // Only http and https addresses are opened; false for anything else or when no browser starts.
    virtual bool Open(const QUrl& url) = 0;
    // Shows an existing folder in the desktop's file manager; false when the folder is missing or
    // no file manager could be started (the caller then tells the user where to look). The
    // desktop's opener may find only later that nothing can show the folder: with notShown set,
    // the call returns at once and notShown is called on the GUI thread when that is found;
    // without, the call waits a few seconds for the opener's verdict.
    virtual bool OpenFolder(const QString& folder, std::function<void()> notShown = {}) = 0;
};

#pragma once

#include "services/siteopener.h"

#include <QStringList>

// Opens http and https addresses with the desktop's browser (QDesktopServices, no shell), and
// folders with the desktop's opener ("xdg-open", or "gio open" where it is missing), started
// with the folder as its one argument, never through a shell.
class DesktopSiteOpener : public SiteOpener {
public:
    bool Open(const QUrl& url) override;
    // The opener's answer is awaited up to `waitMs`: one that ends with an error, or cannot be
    // started, means the folder was not shown; one still running then is showing it (a file
    // manager started in the opener's foreground) and is left to run.
    bool OpenFolder(const QString& folder) override;

    int waitMs = 2000;
};

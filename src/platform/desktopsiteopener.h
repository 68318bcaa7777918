#pragma once

#include "services/siteopener.h"

// Opens http and https addresses with the desktop's browser (QDesktopServices, no shell), and
// folders with the desktop's opener ("xdg-open", started directly, never through a shell).
class DesktopSiteOpener : public SiteOpener {
public:
    bool Open(const QUrl& url) override;
    bool OpenFolder(const QString& folder, std::function<void()> notShown = {}) override;
};

#pragma once

#include "services/siteopener.h"

// Opens http and https addresses with the desktop's browser (QDesktopServices, no shell).
class DesktopSiteOpener : public SiteOpener {
public:
    bool Open(const QUrl& url) override;
};

#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class LanguageTable;

// An entry's site as an address the browser may open: only http and https addresses with a
// host; a site written without a scheme ("www.esempio.it", "posta.esempio.it/login") gets
// "http://" in front. Anything else (a window title, "----", a file, another scheme) is not
// opened.
class SiteAddress {
public:
    static std::optional<QUrl> OpenableUrl(const QString& site);
    // The message telling the user why the site was not opened.
    static QString RefusalText(const LanguageTable& language, const QString& site);
    // The message when the address is fine but no browser could be started for it.
    static QString NoBrowserText(const LanguageTable& language, const QUrl& url);
};

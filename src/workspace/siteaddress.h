#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class LanguageTable;

// An entry's site as an address the browser may open: only http and https addresses with a
// host; "www." addresses get "http://" in front. Anything else (a window title, "----", a
// file, another scheme) is not opened.
class SiteAddress {
public:
    static std::optional<QUrl> OpenableUrl(const QString& site);
    // The message telling the user why the site was not opened.
    static QString RefusalText(const LanguageTable& language, const QString& site);
};

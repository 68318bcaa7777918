#pragma once

#include "app/actionid.h"

#include <QByteArray>
#include <QUrl>

#include <optional>

// The web-link commands: each opens one page of the project's web site (the server of the
// configuration file) in the user's browser.
namespace WebLinks {

// The page's path on the server ("/" for the home page); nothing for a command that is no link.
std::optional<QString> PathOf(ActionId action);
// The page's whole address on server.
std::optional<QUrl> AddressOf(ActionId action, const QUrl& server);
// The internet shortcut "Norvella Sito Web.URL" written beside the program: the home page of
// server, as the home-page link opens it.
QByteArray SiteShortcut(const QUrl& server);

} // namespace WebLinks

#include "app/weblinks.h"

namespace WebLinks {

std::optional<QString> PathOf(ActionId action)
{
    switch (action) {
    case ActionId::Homenorv: return QStringLiteral("/");
    case ActionId::Notizieinrilievo: return QStringLiteral("/index.php?option=com_content&view=article&id=61&Itemid=63");
    case ActionId::Chisiamo: return QStringLiteral("/index.php?option=com_content&view=article&id=50&Itemid=58");
    case ActionId::Ilforum: return QStringLiteral("/forum/");
    case ActionId::Newscomunicati: return QStringLiteral("/index.php?option=com_content&view=article&id=60&Itemid=68");
    case ActionId::Paginaggiorna: return QStringLiteral("/index.php?option=com_content&view=article&id=57&Itemid=69");
    case ActionId::Paginadown: return QStringLiteral("/index.php?option=com_rokdownloads&view=folder&Itemid=67");
    // The partner institute's pages are kept on the project's site.
    case ActionId::Istituto1: return QStringLiteral("/partner/");
    case ActionId::Istituto2: return QStringLiteral("/partner/norvella/");
    default: return std::nullopt;
    }
}

std::optional<QUrl> AddressOf(ActionId action, const QUrl& server)
{
    const std::optional<QString> path = PathOf(action);
    if (!path)
        return std::nullopt;
    // The path carries its query: the whole address is read as one text, not set piece by piece
    // (which would escape the "?" of the query).
    return QUrl(server.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash) + *path);
}

QByteArray SiteShortcut(const QUrl& server)
{
    // Encoded, the address holds no line break of its own.
    return QByteArrayLiteral("[InternetShortcut]\r\nURL=") + AddressOf(ActionId::Homenorv, server)->toEncoded()
           + QByteArrayLiteral("\r\n");
}

} // namespace WebLinks

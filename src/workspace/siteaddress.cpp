#include "workspace/siteaddress.h"

#include "foundation/fixedtexts.h"
#include "app/languagetable.h"

#include <QRegularExpression>

namespace {

// A host name or IPv4 address with at least one dot, an optional port and path: the way
// sites are written without a scheme ("posta.esempio.it", "www.esempio.it/login").
bool LooksLikeBareHost(const QString& text)
{
    static const QRegularExpression host(
        QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+"
                       "(?::[0-9]{1,5})?(?:[/?#]\\S*)?$"));
    return host.match(text).hasMatch();
}

} // namespace

std::optional<QUrl> SiteAddress::OpenableUrl(const QString& site)
{
    QString text = site.trimmed();
    if (!text.contains(QLatin1String("://")) && LooksLikeBareHost(text))
        text.prepend(QStringLiteral("http://"));
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString SiteAddress::RefusalText(const LanguageTable& language, const QString& site)
{
    // A field left empty is stored as "----": that is no address written wrong, there is none.
    const QString written = site.trimmed();
    if (written.isEmpty() || written == QLatin1String("----"))
        return language.Row(647) + QStringLiteral(": ") + FixedTexts::Text(FixedTexts::Id::EntryHasNoSite)
             + QLatin1Char('!');
    return language.Row(647) + QStringLiteral(": ") + FixedTexts::Text(FixedTexts::Id::SiteNotWeb).arg(site)
         + QLatin1Char('!');
}

QString SiteAddress::NoBrowserText(const LanguageTable& language, const QUrl& url)
{
    return language.Row(647) + QStringLiteral(": ")
         + FixedTexts::Text(FixedTexts::Id::NoBrowser).arg(url.toDisplayString()) + QLatin1Char('!');
}

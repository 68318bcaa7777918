#include "workspace/siteaddress.h"

#include "app/languagetable.h"

std::optional<QUrl> SiteAddress::OpenableUrl(const QString& site)
{
    QString text = site.trimmed();
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        text.prepend(QStringLiteral("http://"));
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString SiteAddress::RefusalText(const LanguageTable& language, const QString& site)
{
    return language.Row(647) + QStringLiteral(": \"") + site
         + QStringLiteral("\" non è un indirizzo web (http:// o https://)!");
}

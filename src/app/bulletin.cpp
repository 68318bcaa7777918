/*
 * Works out the web server's addresses from the configuration file. It also turns the downloaded
 * bulletin and version bytes into text, a first-line date and a news tag. The functions keep no
 * state of their own: Server's result feeds FileUrl, and Decode's text feeds FirstLineDate.
 */
#include "app/bulletin.h"

#include "foundation/cp1252codec.h"
#include "foundation/inireader.h"
#include "foundation/releasedate.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace Bulletin {

QUrl WithScheme(const QString& address)
{
    const QString a = address.trimmed();
    if (a.contains(QLatin1String("://")))
        return QUrl(a);
    return QUrl(QStringLiteral("https://") + a);
}

QUrl Server(const QString& programFolder)
{
    const IniReader ini = IniReader::FromFile(programFolder + QStringLiteral("Norvella.ini"));
    QString address = ini.ReadString(QStringLiteral("Norvella"), QLatin1String(kServerKey), QString()).trimmed();
    if (address.isEmpty())
        address = QLatin1String(kDefaultServer);
    QUrl url = WithScheme(address);
    // The host only: a path or query of the setting is not part of the server's address.
    url.setPath(QString());
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QUrl FileUrl(const QUrl& server, const char* path)
{
    QUrl url = server;
    // Only the path is set; the scheme and host of server are kept, and Server has already emptied
    // its query and fragment.
    url.setPath(QLatin1String(path));
    return url;
}

QString Decode(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringDecoder(QStringDecoder::Utf8).decode(bytes.mid(3));
    // Stateless means a multi-byte sequence cut off at the end counts as an error, since no later
    // call can complete it. Any error sends the whole text to Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return Cp1252Codec::Decode(bytes);
    return text;
}

std::optional<QDateTime> FirstLineDate(const QString& text)
{
    // The first CR or LF ends the line; when there is none, the whole text is parsed.
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return ReleaseDate::Parse(end < 0 ? text : text.left(end));
}

Tag TagFor(const QDate& bulletinDate, const QDate& today)
{
    // daysTo is negative for a future date, so that date is new. For a bulletin dated the 1st,
    // today the 4th gives 3 (New) and the 5th gives 4 (Read).
    return bulletinDate.daysTo(today) < 4 ? Tag::New : Tag::Read;
}

} // namespace Bulletin

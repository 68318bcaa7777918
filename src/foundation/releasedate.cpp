/*
 * Turns the first line of a version file into a UTC date-time and compares it with an executable's
 * date. Parse strips a byte-order mark and blanks. It then uses the day/month/year reader when the
 * text holds "/" and the ISO reader otherwise. IsNewer works on the date and time fields of the
 * result.
 */
#include "foundation/releasedate.h"

#include <QRegularExpression>
#include <QTime>

namespace {

std::optional<QTime> ParseTime(const QString& text)
{
    // Hours and minutes, seconds optional, with one separator throughout: "10.00", "10:00",
    // "10.00.30", "10:00:30".
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{1,2})([.:])(\d{2})(?:\2(\d{2}))?$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int seconds = m.hasCaptured(4) ? m.captured(4).toInt() : 0;
    // The "\2" backreference forces one separator throughout, so "10.00:30" fails; QTime rejects
    // an impossible time such as "25.00".
    const QTime time(m.captured(1).toInt(), m.captured(3).toInt(), seconds);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

std::optional<QDateTime> ParseDayMonthYear(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})(?: +(\S+))?$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Fields are day, month and year in that order; an impossible day such as the 31st of a 30-day
    // month fails isValid.
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    // A time token that does not parse makes the whole line fail instead of falling back to
    // midnight.
    if (m.hasCaptured(4) && !m.captured(4).isEmpty()) {
        const std::optional<QTime> parsed = ParseTime(m.captured(4));
        if (!parsed)
            return std::nullopt;
        time = *parsed;
    }
    return QDateTime(date, time, Qt::UTC);
}

std::optional<QDateTime> ParseIso(const QString& text)
{
    static const QRegularExpression dateOnly(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
    if (dateOnly.match(text).hasMatch()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid())
            return std::nullopt;
        return QDateTime(date, QTime(0, 0), Qt::UTC);
    }
    static const QRegularExpression dateTime(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}(:\d{2})?$)"));
    if (!dateTime.match(text).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    // The time begins after the ten date characters and the "T" or space at index 10.
    const QTime time = QTime::fromString(text.mid(11), Qt::ISODate);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

std::optional<QDateTime> ReleaseDate::Parse(const QString& line)
{
    QString text = line;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text.contains(QLatin1Char('/')))
        return ParseDayMonthYear(text);
    return ParseIso(text);
}

bool ReleaseDate::IsNewer(const QDateTime& release, const QDate& executableDate)
{
    if (!release.isValid() || !executableDate.isValid())
        return false;
    // A different day decides on its own. On the same day, only a time after midnight makes the
    // release newer, and a line without a time parses as midnight.
    if (release.date() != executableDate)
        return release.date() > executableDate;
    return release.time() > QTime(0, 0);
}

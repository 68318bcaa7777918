/*
 * Stores an entry's fields as a list of strings addressed by index. It also holds the text forms
 * the fields use: the day/month/year stamp with a dotted time, the dash-joined list of typing
 * texts, and the one-letter expiry flag. Stamps written by FormatStamp read back through
 * ParseStamp.
 */
#include "workspace/entryrecord.h"

#include <QRegularExpression>

void EntryRecord::SetField(int i, const QString& value)
{
    if (i < 0)
        return;
    // Pads with Empty() so that a write past the end leaves every earlier missing field filled
    // rather than absent; a negative index changes nothing.
    while (fields.size() <= i)
        fields.append(Empty());
    fields[i] = value;
}

int EntryRecord::GroupIndex() const
{
    bool ok = false;
    const int v = Field(GroupNodeIndex).toInt(&ok);
    // A group field that is not a number, or is negative, gives -1.
    return ok && v >= 0 ? v : -1;
}

QString EntryRecord::FormatStamp(const QDateTime& moment)
{
    return FormatStamp(moment.date(), moment.time());
}

QString EntryRecord::FormatStamp(QDate date, QTime time)
{
    return date.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ')
         + time.toString(QStringLiteral("hh.mm.ss"));
}

std::optional<QDateTime> EntryRecord::ParseStamp(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{2}|\d{4})\s+(\d{1,2})\.(\d{1,2})\.(\d{1,2})\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    // A two-digit year is read as 2000 plus its value, so 24 becomes 2024.
    if (m.captured(3).size() == 2)
        year += 2000;
    const QDate date(year, m.captured(2).toInt(), m.captured(1).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern accepts impossible values such as day 31 of month 2 or hour 25; QDate and QTime
    // reject them here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

QString EntryRecord::EncodeTypingTexts(const QStringList& lines)
{
    if (lines.isEmpty())
        return Empty();
    QString out;
    // Every line gets a trailing dash, so {ab, cd} becomes ab-cd- and DecodeTypingTexts returns
    // the same two lines.
    for (const QString& line : lines)
        out += line + QLatin1Char('-');
    return out;
}

QStringList EntryRecord::DecodeTypingTexts(const QString& stored)
{
    QStringList lines;
    QString current;
    for (QChar c : stored) {
        if (c == QLatin1Char('-')) {
            // Two dashes in a row decode as an empty line.
            lines.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    // Text after the last dash still counts as a line, while the dash that closes the encoded text
    // adds no empty line.
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

QString EntryRecord::ExpiryFlagFor(QDate insertion, QDate expiry)
{
    // N marks an expiry equal to the insertion date. ExpiryCount and ExpiryIndicator read this
    // flag back.
    return insertion == expiry ? QStringLiteral("N") : QStringLiteral("S");
}

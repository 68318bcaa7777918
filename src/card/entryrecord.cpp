#include "card/entryrecord.h"

#include <algorithm>

void EntryRecord::SetField(int i, const QString& value)
{
    if (i < 0)
        return;
    PadFields(i + 1);
    const qsizetype start = i == 0 ? 0 : ends_[i - 1];
    const qsizetype oldSize = ends_[i] - start;
    text_.replace(start, oldSize, value);
    const qsizetype delta = value.size() - oldSize;
    for (qsizetype j = i; j < ends_.size(); ++j)
        ends_[j] = static_cast<End>(ends_[j] + delta);
}

void EntryRecord::AppendField(QStringView value)
{
    text_.append(value);
    ends_.append(static_cast<End>(text_.size()));
}

void EntryRecord::PadFields(int count)
{
    static constexpr QStringView empty = u"----";
    while (ends_.size() < count)
        AppendField(empty);
}

QStringList EntryRecord::Fields() const
{
    QStringList out;
    out.reserve(ends_.size());
    for (int i = 0; i < ends_.size(); ++i)
        out.append(Field(i));
    return out;
}

void EntryRecord::SetFields(const QStringList& values)
{
    qsizetype characters = 0;
    for (const QString& v : values)
        characters += v.size();
    ClearFields(characters, static_cast<int>(values.size()));
    for (const QString& v : values)
        AppendField(v);
}

void EntryRecord::ClearFields(qsizetype characters, int count)
{
    text_.clear();
    text_.reserve(characters);
    ends_.clear();
    ends_.reserve(count);
}

void EntryRecord::SetPackedFields(QString packed, std::span<const qsizetype> ends)
{
    ends_.resize(static_cast<qsizetype>(ends.size()));
    qsizetype last = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        last = std::clamp(ends[i], last, packed.size());
        ends_[static_cast<qsizetype>(i)] = static_cast<End>(last);
    }
    packed.truncate(last);
    text_ = std::move(packed);
}

bool EntryRecord::operator==(const EntryRecord& other) const
{
    return GroupTag == other.GroupTag && listImage == other.listImage && ends_ == other.ends_
        && text_ == other.text_;
}

int EntryRecord::GroupIndex() const
{
    const QStringView field = FieldView(GroupNodeIndex);
    // Plain digits, the form every card writes, without the general number parser.
    if (field.size() > 0 && field.size() <= 9) {
        int v = 0;
        bool digits = true;
        for (const QChar c : field) {
            const char16_t u = c.unicode();
            if (u < u'0' || u > u'9') {
                digits = false;
                break;
            }
            v = v * 10 + (u - u'0');
        }
        if (digits)
            return v;
    }
    bool ok = false;
    const int v = field.toInt(&ok);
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

std::optional<QDateTime> EntryRecord::ParseStamp(QStringView text, bool dateAlone)
{
    QDate date;
    QTime time;
    if (!ReadStamp(text, dateAlone, date, time))
        return std::nullopt;
    return QDateTime(date, time);
}

std::optional<QDate> EntryRecord::ParseStampDate(QStringView text, bool dateAlone)
{
    QDate date;
    QTime time;
    if (!ReadStamp(text, dateAlone, date, time))
        return std::nullopt;
    return date;
}

bool EntryRecord::ReadStamp(QStringView text, bool dateAlone, QDate& date, QTime& time)
{
    // A hand-made reader: whole cards are classified by their stamps on every recount.
    qsizetype at = 0;
    const qsizetype size = text.size();
    auto blanks = [&] {
        const qsizetype from = at;
        while (at < size && text[at].isSpace())
            ++at;
        return at - from;
    };
    // Between minDigits and maxDigits ASCII digits; -1 when there are not.
    auto number = [&](int minDigits, int maxDigits) {
        int value = 0;
        int digits = 0;
        while (at < size && digits < maxDigits && text[at] >= u'0' && text[at] <= u'9') {
            value = value * 10 + (text[at].unicode() - u'0');
            ++at;
            ++digits;
        }
        return digits >= minDigits ? value : -1;
    };
    auto separator = [&](char16_t c) {
        if (at < size && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    };
    blanks();
    const int day = number(1, 2);
    if (day < 0 || !separator(u'/'))
        return false;
    const int month = number(1, 2);
    if (month < 0 || !separator(u'/'))
        return false;
    const qsizetype yearStart = at;
    int year = number(2, 4);
    const qsizetype yearDigits = at - yearStart;
    if (year < 0 || yearDigits == 3)
        return false;
    if (yearDigits == 2)
        year += 2000;
    const qsizetype afterDate = at;
    if (dateAlone && (blanks(), at == size)) {
        date = QDate(year, month, day);
        time = QTime(0, 0);
        return date.isValid();
    }
    at = afterDate;
    if (blanks() == 0)
        return false;
    const int hour = number(1, 2);
    if (hour < 0 || !separator(u'.'))
        return false;
    const int minute = number(1, 2);
    if (minute < 0 || !separator(u'.'))
        return false;
    const int second = number(1, 2);
    if (second < 0)
        return false;
    blanks();
    if (at != size)
        return false;
    date = QDate(year, month, day);
    time = QTime(hour, minute, second);
    return date.isValid() && time.isValid();
}

QString EntryRecord::EncodeTypingTexts(const QStringList& lines)
{
    if (lines.isEmpty())
        return Empty();
    QString out;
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
            lines.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

QString EntryRecord::ExpiryFlagFor(QDate insertion, QDate expiry)
{
    return insertion == expiry ? QStringLiteral("N") : QStringLiteral("S");
}

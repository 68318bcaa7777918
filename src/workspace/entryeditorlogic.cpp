/*
 * Holds the entry editor's field rules as functions over strings and dates: single-line cleanup,
 * capitalisation, validity days, password checks and a stamp time no other record uses. DateTyping
 * stores only the raw keys. Date, Named and Show each call Parse afresh, so a Key or TakeBack
 * takes effect at once with no cached state. TypedDatePartFull decides when typing moves from day
 * to month to year. TypedDate and TypedDateText turn the parsed parts into a date or into display
 * text.
 */
#include "workspace/entryeditorlogic.h"

#include "foundation/cp1252codec.h"

#include <QSet>

#include <algorithm>

QString EntryEditorLogic::SingleLine(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!Cp1252Codec::IsControl(c))
            out.append(c);
    return out;
}

QString EntryEditorLogic::UpperFirst(const QString& text)
{
    if (text.isEmpty())
        return text;
    const QString first = text.left(1).toUpper();
    // The original string comes back unchanged when upper-casing alters nothing, for example with
    // a leading digit.
    return first == text.left(1) ? text : first + text.mid(1);
}

std::optional<QString> EntryEditorLogic::CompleteWww(const QString& site, bool suffixOn)
{
    if (suffixOn && (site == QLatin1String("w") || site == QLatin1String("W")))
        return QStringLiteral("www.");
    return std::nullopt;
}

int EntryEditorLogic::ValidityDays(QDate insertion, QDate expiry)
{
    const qint64 days = insertion.daysTo(expiry);
    // Example: 1 March to 31 March gives 30, while 31 March to 1 March gives 0.
    return days < 0 ? 0 : static_cast<int>(days);
}

std::optional<QDate> EntryEditorLogic::ExpiryFromDays(QDate insertion, const QString& days)
{
    // More than kMaxValidityDigits characters are refused before parsing, so the largest accepted
    // value is 9999 days.
    if (days.isEmpty() || days.size() > kMaxValidityDigits)
        return std::nullopt;
    bool ok = false;
    const int n = days.toInt(&ok);
    if (!ok || n < 0)
        return std::nullopt;
    return insertion.addDays(n);
}

bool EntryEditorLogic::TypingLineStorable(const QString& line) { return !line.contains(QLatin1Char('-')); }

bool EntryEditorLogic::TypingLinesStorable(const QStringList& lines)
{
    for (const QString& l : lines)
        if (!TypingLineStorable(l))
            return false;
    return true;
}

EntryEditorLogic::PasswordCheck EntryEditorLogic::CheckPassword(const QString& password)
{
    if (password.isEmpty())
        return PasswordCheck::Empty;
    // The length check runs before the encodability check, so a three-character unencodable
    // password reports TooShort.
    if (password.size() < 5)
        return PasswordCheck::TooShort;
    if (!Cp1252Codec::CanEncode(password))
        return PasswordCheck::NotStorable;
    return PasswordCheck::Ok;
}

QTime EntryEditorLogic::UniqueStampTime(const QList<EntryRecord>& records, QDate insertion, QTime now, int except)
{
    // The first ten characters of this date's stamp serve as a prefix, so only records whose entry
    // stamp shares it are collected.
    const QString day = EntryRecord::FormatStamp(insertion, QTime(0, 0)).left(10);
    QSet<QString> taken;
    for (int i = 0; i < records.size(); ++i) {
        // The record being modified is skipped so that its own stamp cannot push the time forward.
        if (i == except)
            continue;
        const FieldText stamp = records.at(i).FieldView(EntryStamp);
        if (stamp.startsWith(day))
            taken.insert(stamp.toString());
    }
    QTime t = now;
    // Example: now is 10:00:00 and 10:00:00 and 10:00:01 are taken, so 10:00:02 is returned.
    for (int guard = 0; guard < 86400; ++guard) {
        if (!taken.contains(EntryRecord::FormatStamp(insertion, t)))
            return t;
        const QTime next = t.addSecs(1);
        if (next < t) // past midnight: the same day has no free second left after this one
            break;
        t = next;
    }
    // When every second up to midnight is taken, now is returned even though it collides.
    return now;
}

std::optional<QDate> EntryEditorLogic::TypedDate(QDate from, const std::array<QString, 3>& parts)
{
    // The order is day, month, year, matching parts; an empty part keeps the value from `from`.
    int values[3] = {from.day(), from.month(), from.year()};
    for (int i = 0; i < 3; ++i) {
        const QString& part = parts.at(static_cast<std::size_t>(i));
        if (part.isEmpty())
            continue;
        // Day and month take one or two characters and the year two or four; a three-digit year
        // returns nothing.
        const bool sized = i < 2 ? part.size() <= 2 : part.size() == 2 || part.size() == 4;
        if (!sized)
            return std::nullopt;
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        // Example: parts {"3", "", "27"} from 15/06/2025 give day 3, month 6, year 2027.
        values[i] = part.toInt() + (i == 2 && part.size() == 2 ? 2000 : 0);
    }
    // The QDate constructor rejects impossible dates such as 31/02 or month 00, so no range checks
    // are needed beforehand.
    const QDate date(values[2], values[1], values[0]);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool EntryEditorLogic::TypedDatePartFull(int part, const QString& digits)
{
    if (part == 2)
        return digits.size() >= 4;
    const int highest = part == 0 ? 31 : 12;
    // Example: day "4" is full because 40 > 31, but day "3" is not; month "2" is full because 20 >
    // 12, but month "1" is not.
    return digits.size() >= 2 || (digits.size() == 1 && digits.toInt() * 10 > highest);
}

QString EntryEditorLogic::TypedDateText(QDate from, const std::array<QString, 3>& parts)
{
    QString text;
    for (int part = 0; part < 3; ++part) {
        const QString& typed = parts.at(static_cast<std::size_t>(part));
        text += (part > 0 ? QStringLiteral("/") : QString())
                + (!typed.isEmpty() ? typed : from.toString(QLatin1String(part == 0 ? "dd" : part == 1 ? "MM" : "yyyy")));
    }
    return text;
}

// startPart is clamped to 0..2 so that Parse can use it as an index into the parts array.
EntryEditorLogic::DateTyping::DateTyping(QDate from, int startPart) : from_(from), start_(std::clamp(startPart, 0, 2)) {}

void EntryEditorLogic::DateTyping::Key(QChar c)
{
    if (IsDigit(c) || IsSeparator(c))
        keys_.append(c);
}

void EntryEditorLogic::DateTyping::TakeBack()
{
    keys_.chop(1);
}

EntryEditorLogic::DateTyping::Parsed EntryEditorLogic::DateTyping::Parse() const
{
    Parsed p;
    // Two separators make a whole date, read from the day whatever part the typing began in: a
    // click puts the typing into a part, and the user may type the full date there all the same.
    const auto separators = std::count_if(keys_.cbegin(), keys_.cend(), [](QChar c) { return IsSeparator(c); });
    p.part = separators >= 2 ? 0 : start_;
    bool filledPart = false; // the last key was a digit that filled its part and moved on
    for (QChar c : keys_) {
        // After the first overflowing key, every later key is appended as typed and nothing more
        // is parsed.
        if (!p.overflow.isEmpty()) {
            p.overflow.append(c);
            continue;
        }
        QString& digits = p.parts[static_cast<std::size_t>(p.part)];
        if (IsDigit(c)) {
            filledPart = false;
            // Example from the day part: keys 4, 1, 2 put 4 into the day, which fills it and moves
            // on, then 12 fills the month and moves to the year.
            if (TypedDatePartFull(p.part, digits)) { // only the year stays where it is when full
                p.overflow.append(c);
                continue;
            }
            digits.append(c);
            if (TypedDatePartFull(p.part, digits) && p.part < 2) {
                ++p.part;
                filledPart = true;
            }
        } else if (filledPart) {
            filledPart = false;
        } else if (p.part < 2) {
            ++p.part;
        } else {
            // A separator typed in the year has no further part to move to, so it overflows.
            p.overflow.append(c);
        }
    }
    return p;
}

std::optional<QDate> EntryEditorLogic::DateTyping::Date() const
{
    const Parsed p = Parse();
    // Any overflow makes the whole typing no date, even if the parts alone would form one.
    if (!p.overflow.isEmpty())
        return std::nullopt;
    return TypedDate(from_, p.parts);
}

QString EntryEditorLogic::DateTyping::Named() const
{
    const Parsed p = Parse();
    return p.overflow.isEmpty() ? TypedDateText(from_, p.parts) : keys_;
}

EntryEditorLogic::DateTyping::Shown EntryEditorLogic::DateTyping::Show() const
{
    const Parsed p = Parse();
    Shown shown;
    shown.text = TypedDateText(from_, p.parts) + p.overflow;
    if (!p.overflow.isEmpty()) {
        // With overflow, the caret goes to the end of the text and nothing is selected.
        shown.caret = static_cast<int>(shown.text.size());
        return shown;
    }
    const QStringList parts = TypedDateText(from_, p.parts).split(QLatin1Char('/'));
    // The caret moves past each earlier part and its slash; in the year after "03/06/" it stands
    // at 6.
    for (int part = 0; part < p.part; ++part)
        shown.caret += static_cast<int>(parts.at(part).size()) + 1;
    const QString& typed = p.parts[static_cast<std::size_t>(p.part)];
    // A current part with no typed digits is selected whole so the next digit replaces it;
    // otherwise the caret sits just after the typed digits.
    if (typed.isEmpty())
        shown.selected = static_cast<int>(parts.at(p.part).size());
    else
        shown.caret += static_cast<int>(typed.size());
    return shown;
}

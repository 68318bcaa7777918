#pragma once

#include "card/entryrecord.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <optional>

// The entry editor's field rules without the window.
class EntryEditorLogic {
public:
    static constexpr int kMaxIdentifier = 70;
    static constexpr int kMaxUserName = 70;
    static constexpr int kMaxSubstituteWord = 70;
    static constexpr int kMaxPassword = 40;
    static constexpr int kMaxValidityDigits = 4;

    // Control characters (TAB, CR, LF and the rest) removed: a field must not split the card's
    // lines, and the card stores none of them.
    static QString SingleLine(const QString& text);
    // The first character upper-cased (identifier and substitute word).
    static QString UpperFirst(const QString& text);
    // "w" or "W" typed as the whole site with the suffix option on becomes "www.".
    static std::optional<QString> CompleteWww(const QString& site, bool suffixOn);

    // Validity days shown for the two dates: the whole days from insertion to expiry, "0"
    // when the expiry lies before the insertion.
    static int ValidityDays(QDate insertion, QDate expiry);
    // Typing a validity: the expiry the days give, nothing for text that is not a number.
    static std::optional<QDate> ExpiryFromDays(QDate insertion, const QString& days);

    // The date typed into a date field that showed `from`: the digits typed into its day, month
    // and year (a part left empty keeps its value; a two-digit year is in the 2000s). Nothing
    // when they name no date of the calendar (31/02, a year of one or three digits).
    static std::optional<QDate> TypedDate(QDate from, const std::array<QString, 3>& parts);
    // Whether the digits typed into a part of a date (0 day, 1 month, 2 year) fill it: two, four
    // for the year, or one that no second digit could keep a day or a month (4 to 9 for the day,
    // 2 to 9 for the month). The next digit then goes into the next part, whatever date the
    // field shows.
    static bool TypedDatePartFull(int part, const QString& digits);
    // The date as typed so far, "dd/MM/yyyy" with the typed digits in place of the parts they
    // went into (as typed: "3/00/2027").
    static QString TypedDateText(QDate from, const std::array<QString, 3>& parts);

    // A date typed key by key into a date field that showed a date, from one of its parts (0 day,
    // 1 month, 2 year). Digits fill the part and move on to the next once it is full
    // (TypedDatePartFull); a separator ("/", "." or "-") ends the part, or, right after digits
    // that filled it, is the end of that part. A key the date has no room for (a separator or a
    // digit after the year) makes the typing no date: it is kept as typed, to be shown and
    // refused. Backspace takes back the last key.
    class DateTyping {
    public:
        DateTyping(QDate from, int startPart);
        static bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
        static bool IsSeparator(QChar c)
        {
            return c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('-');
        }
        // A digit or a separator; other characters are not taken.
        void Key(QChar c);
        // Takes back the last key; nothing when none is left.
        void TakeBack();
        QDate From() const { return from_; }
        // The date typed, nothing when the keys name no date of the calendar.
        std::optional<QDate> Date() const;
        // What the field shows while typing: the typed digits in place of the parts they went
        // into (TypedDateText), then the keys that found no room, as typed. The caret stands
        // where the next digit goes; where that part holds no typed digit yet, its shown digits
        // are selected (selected > 0), for the next digit to replace.
        struct Shown {
            QString text;
            int caret = 0;
            int selected = 0;
        };
        Shown Show() const;
        // The date typed, for a message: the date the field shows with the typed parts in place,
        // or the keys as typed when some of them found no room in the date.
        QString Named() const;

    private:
        struct Parsed {
            std::array<QString, 3> parts;
            int part = 0;
            QString overflow;
        };
        Parsed Parse() const;
        QDate from_;
        int start_ = 0;
        QString keys_;
    };

    // Typing-text lines end with "-" in the card, so a line may not contain one.
    static bool TypingLineStorable(const QString& line);
    static bool TypingLinesStorable(const QStringList& lines);

    enum class PasswordCheck { Ok, Empty, TooShort, NotStorable };
    // Empty: nothing to accept; TooShort: 1 to 4 characters; NotStorable: a character the
    // card's Windows-1252 text cannot hold.
    static PasswordCheck CheckPassword(const QString& password);

    // The time for the stamps of an accept: now, or the next free second when another record
    // (any but `except`) already holds the stamp date + time.
    static QTime UniqueStampTime(const QList<EntryRecord>& records, QDate insertion, QTime now, int except = -1);
};
